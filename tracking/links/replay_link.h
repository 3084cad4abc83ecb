#pragma once

#include "link.h"
#include "measurement_flags.h"
#include "tracking_data_file.h"

#include <functional>
#include <string>
#include <vector>

namespace velmora {

/// What to replay and how fast.
struct ReplayOptions {
    std::string file;              ///< a tracking data file
    double guideCycleSeconds = 2.0;
};

/// A guider that serves the rows of a tracking data file, one per guide cycle, in the file's
/// own unit; after the last row no more measurements come. The file is read when the link is
/// opened (33 set to True), which fails with a clear message when it cannot be read or is not
/// a tracking data file.
class ReplayLink : public Link {
public:
    /// `monotonicSeconds` is a steady time source (seconds, any origin).
    ReplayLink(ReplayOptions options, std::function<double()> monotonicSeconds);

    LinkRead get(int dispatchId) override;
    LinkWrite set(int dispatchId, const LinkValue &value) override;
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
    LinkWrite load();
    LinkRead readyA();

    ReplayOptions m_options;
    std::function<double()> m_now;
    std::vector<ReplayRow> m_rows;
    bool m_opened = false;
    std::size_t m_next = 0;  ///< the next row to serve
    double m_nextDue = 0;    ///< when it becomes fresh
    double m_finishedAt = 0; ///< when the last row was served
    MeasurementFlags m_flags;
};

} // namespace velmora
