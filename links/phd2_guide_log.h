#pragma once

#include "axis_names.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmora {

/// Which two columns of a guide log are the X and Y errors: dx, dy (Camera) or
/// RARawDistance, DECRawDistance (RaDec).
using GuideLogAxes = GuideAxes;

/// One guide frame that has numbers.
struct GuideLogFrame {
    double seconds = 0; ///< since midnight of the first guiding section's day (the log's clock)
    double x = 0, y = 0; ///< pixels
    int section = 0;    ///< guiding section, from 1
    long frame = 0;     ///< PHD2's frame number within its section
};

/// One "Guiding Begins" ... "Guiding Ends" section.
struct GuideLogSection {
    std::string begins;  ///< its date and time as the log writes it
    int frames = 0;      ///< frames with numbers
    int drops = 0;       ///< frames whose star was lost
    std::optional<double> pixelScale; ///< arcseconds per pixel, when the log states it
};

/// What a PHD2 guide log holds for a monitor.
struct GuideLog {
    std::string version;                ///< "2.5", or empty when the log has no version line
    std::vector<GuideLogFrame> frames;
    std::vector<GuideLogSection> sections;
    std::vector<std::string> notes;     ///< what was skipped or read on trust, for the user
};

struct GuideLogError {
    std::string message;
};

/// True when the text reads as a PHD2 guide log: a line opens with "PHD2 version" or with
/// "Guiding Begins at".
bool looksLikeGuideLog(std::string_view text);

/// Reads PHD2's guide log ("Log version 2.5"): one frame per row of a guiding section that
/// has numbers in the axis columns; "DROP" rows count as drops and give none. Columns are
/// found by the section's column line, so their order does not matter. Calibration
/// sections, settings headers and "INFO:" lines are skipped. A last line cut short, rows
/// that cannot be read (a time or error beyond what a single-precision sample holds among
/// them), a section without a readable start or without the axis columns, and a version
/// other than 2.5 leave a note and are otherwise skipped or read on trust. Lines end in CR LF,
/// LF or CR; a byte-order mark or NUL bytes before the first line are passed over.
std::variant<GuideLog, GuideLogError> parseGuideLog(std::string_view text, GuideLogAxes axes);

/// parseGuideLog a piece at a time: each frame goes to the sink as soon as its row is read and
/// is not kept, so a log of any size is read in memory that does not grow with its frames.
class GuideLogStream {
public:
    using FrameSink = std::function<void(const GuideLogFrame &)>;

    GuideLogStream(GuideLogAxes axes, FrameSink sink);
    ~GuideLogStream();

    /// The next bytes of the log, in pieces of any size.
    void feed(std::string_view bytes);
    /// The log has ended: what parseGuideLog gives but its frames (left empty).
    GuideLog finish();
    /// True once a line read as a guide log's ("PHD2 version", "Guiding Begins at").
    bool looksLikeGuideLog() const;
    /// Frames given to the sink so far.
    std::size_t frames() const;

private:
    class Reader;
    std::unique_ptr<Reader> m_reader;
};

} // namespace velmora
