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

/// Where the columns a frame needs stand in a guiding section's column line.
struct GuideLogColumns {
    std::size_t frame = 0, time = 0, mount = 0, x = 0, y = 0;
    std::size_t count = 0; ///< columns in the line
    std::size_t last() const;  ///< the furthest of the five
};

/// A line of a section's header read for its columns. `columnLine`: it names a "Frame"
/// column (the header's one line that does); `columns`: where the five stand, none when the
/// line lacks one of them (those of `axes`: dx, dy or RARawDistance, DECRawDistance).
struct ColumnLine {
    bool columnLine = false;
    std::optional<GuideLogColumns> columns;
};
ColumnLine readColumnLine(std::string_view line, GuideLogAxes axes);

/// A row of a guiding section's frames as GuideLogStream read it.
struct GuideLogRow {
    std::string_view text;
    std::optional<long> frame;         ///< none: no whole frame number, the row is unreadable
    bool dropped = false;              ///< with a frame number: the mount column says "DROP"
    std::optional<double> time;        ///< with a frame number, as a sample holds it
    std::optional<double> x, y;        ///< with a time, not dropped, as a sample holds them
    bool numberInQuotes = false;       ///< a number's field was quoted: read without them here, a listener may differ
};

/// What else a reader takes from a guide log than its frames (a report's sections and
/// events), in the stream's one pass: each line split off and each row read once for both.
class GuideLogListener {
public:
    virtual ~GuideLogListener() = default;
    /// Every line but the rows below, without its line end (nor, on the first line, what
    /// stands before it: a byte-order mark, NUL bytes).
    virtual void line(std::string_view text) = 0;
    /// The same for a last line that has no line end (it may be cut short).
    virtual void lastLine(std::string_view text) { line(text); }
    /// A whole line after a section's column line, but an "INFO:" line or one that starts a
    /// new part of the log, read as a row of frames.
    virtual void row(const GuideLogRow &row) = 0;
};

/// parseGuideLog a piece at a time: each frame goes to the sink as soon as its row is read and
/// is not kept, so a log of any size is read in memory that does not grow with its frames.
/// Every line and row also goes to `listener`, when given.
class GuideLogStream {
public:
    using FrameSink = std::function<void(const GuideLogFrame &)>;

    GuideLogStream(GuideLogAxes axes, FrameSink sink, GuideLogListener *listener = nullptr);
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
