#pragma once

#include "phd2_guide_log.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora {

/// One measurement read from a file.
struct RecordedSample {
    double x = 0, y = 0;
    double seconds = 0; ///< a guide log's frame time (see GuideLogFrame); 0 in a tracking data file
    int sequence = 0;   ///< a tracking data file's sequence number; 0 in a guide log
};

/// The measurements of a file that Velmora can replay or report on.
struct Recording {
    enum class Format { TrackingData, GuideLog };

    Format format = Format::TrackingData;
    std::vector<RecordedSample> samples;
    /// The pixel scale the file states (a guide log whose guiding sections all give the
    /// same one); otherwise why there is none.
    std::optional<double> pixelScale;
    std::string noPixelScale;
    std::string summary;            ///< what the file is and holds, one line
    std::vector<std::string> notes; ///< what was skipped or read on trust

    /// True when every sample has its time (a guide log); a tracking data file has none.
    bool timed() const { return format == Format::GuideLog; }
};

/// Reads a PHD2 guide log or a tracking data file from its text; the error says why it is
/// neither.
std::variant<Recording, std::string> recordingFromText(std::string_view text, GuideLogAxes axes);

/// Reads the file at `path` (bounded in size); the error names the file and says why.
std::variant<Recording, std::string> readRecording(const std::string &path, GuideLogAxes axes);

/// A file read as a stream: what readRecording gives but the samples, which went elsewhere.
struct StreamedRecording {
    bool guideLog = false;     ///< false: the file is no guide log (readRecording says what it is)
    std::size_t samples = 0;   ///< how many went to the sink
    Recording recording;       ///< its samples left empty
};

/// Reads the guide log at `path` a piece at a time, in memory that does not grow with it: each
/// sample goes to `sample` in order, and every line and row, as read, to `listener` when
/// given. The error names the file and says why it cannot be read.
std::variant<StreamedRecording, std::string> streamGuideLog(const std::string &path, GuideLogAxes axes,
                                                           const std::function<void(const RecordedSample &)> &sample,
                                                           GuideLogListener *listener = nullptr);

} // namespace velmora
