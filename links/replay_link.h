#pragma once

#include "link.h"
#include "recording_file.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora {

/// What to replay and how fast.
struct ReplayOptions {
    std::string file;              ///< a tracking data file or a PHD2 guide log
    double guideCycleSeconds = 2.0;
    /// A guide log keeps its own pace (its frames' times) unless a guide cycle was chosen.
    bool guideCycleGiven = false;
    GuideLogAxes axes = GuideLogAxes::Camera;
};

/// A guider that serves the measurements of a tracking data file or of a PHD2 guide log, in
/// the file's own unit; after the last one no more come. A tracking data file gives one row
/// per guide cycle; a guide log gives its frames at their own pace (a gap longer than any
/// sequence delay is cut short), or one per guide cycle when one was chosen. The file is read
/// when the link is opened, which fails with a clear message when it is
/// neither format.
class ReplayLink : public Link {
public:
    /// `monotonicSeconds` is a steady time source (seconds, any origin).
    ReplayLink(ReplayOptions options, std::function<double()> monotonicSeconds);

    OpenResult open() override;
    PollResult poll() override;
    /// A replayed file holds no temperature: always nothing.
    std::optional<double> temperature() override { return std::nullopt; }
    std::string describe() const override;
    /// The progress while rows remain; empty once the replay has finished...
    std::string statusText() const override;
    /// ...which is then told as the guider's state: "finished after 812 rows".
    GuiderState guiderState() const override;

    /// Rows in the file (0 before it is read).
    std::size_t rowCount() const { return m_rows.size(); }
    /// Rows handed out so far.
    std::size_t rowsServed() const { return m_next; }

private:
    OpenResult load();

    ReplayOptions m_options;
    std::function<double()> m_now;
    double intervalAfter(std::size_t sample) const;

    std::vector<RecordedSample> m_rows;
    bool m_ownPace = false;
    bool m_opened = false;
    std::size_t m_next = 0;  ///< the next row to serve
    double m_nextDue = 0;    ///< when it becomes fresh
    double m_finishedAt = 0; ///< when the last row was served
};

} // namespace velmora
