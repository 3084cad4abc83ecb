#pragma once

#include "phd2_guide_log.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// What the figures are measured against: the main window's alert levels at start-up.
struct AlertLevels {
    double rms = 0.5;   ///< an error beyond this, either way, is past the rms alert level
    double step = 0.8;  ///< a step beyond this, either way, is past the step alert level
};

/// One axis of a stretch of guide frames, in the chosen unit. Errors are taken as the main
/// window takes them (single precision, scaled in it), so the rms about zero agrees with its.
struct AxisFigures {
    long frames = 0;
    double sumSquares = 0;     ///< about zero, summed in order as the main window sums
    double mean = 0, m2 = 0;   ///< running mean and sum of squared deviations from it
    double peakPlus = 0, peakMinus = 0; ///< as the main window's peaks: 0 while none lies beyond
    double stepPlus = 0, stepMinus = 0; ///< largest rise and fall between neighbouring frames
    long pastRms = 0;          ///< frames whose error lies beyond the rms alert level
    long pastStep = 0;         ///< frames whose step from the one before lies beyond the step level

    void add(double value, const double *previous, const AlertLevels &levels);
    void merge(const AxisFigures &other);
    double rms() const;        ///< about zero, as the monitor shows it
    double deviation() const;  ///< standard deviation about the mean, as PHD2 shows its "RMS"
    double sharePastRms() const;
    double sharePastStep() const;
};

/// Something the log records during guiding, at the log clock's time.
struct GuideEvent {
    enum class Kind { StarLost, Paused, Resumed, Dither, SettlingStarted, SettlingDone, SettlingFailed, Calibration };
    Kind kind = Kind::StarLost;
    double at = 0;        ///< seconds since 1970 on the log's clock
    double until = 0;     ///< a star lost for several frames: the last one's time
    long frames = 0;      ///< a star lost: the frames in a row it stayed lost
    std::string detail;   ///< PHD2's own words where they add something (a dither's size)
};

/// The words of an event for a person: "star lost (3 frames)", "dither by 1.2, -0.4".
std::string eventText(const GuideEvent &event);

/// A time on the log's clock as "2026-12-15 05:14:18" or "05:14:18".
std::string logDateTime(double seconds);
std::string logTimeOfDay(double seconds);

/// The curve of a night, for pictures, in bounded memory: neighbouring frames merge into one
/// point holding their least and largest errors once there are too many to draw.
class TimeCurve {
public:
    struct Point {
        double first = 0, last = 0; ///< log clock, seconds
        float aMin = 0, aMax = 0, bMin = 0, bMax = 0;
        int section = 0;
    };
    static constexpr std::size_t MaxPoints = 4096;
    /// Frames further apart than this are drawn with a gap between them.
    static constexpr double GapSeconds = 5;

    void add(double at, float a, float b, int section);
    /// A later curve's points after these (a later night's), merged as they overflow.
    void append(const TimeCurve &later);
    const std::vector<Point> &points() const { return m_points; }
    /// True where the curve breaks between point k-1 and k (a new section or a pause).
    bool gapBefore(std::size_t k) const;

private:
    bool joins(const Point &p, double at, int section) const;
    void merge();

    std::vector<Point> m_points;
    double m_width = 0.5; ///< seconds a point may span; doubled whenever the points overflow
};

/// One guiding section: "Guiding Begins at ..." to its end.
struct SectionFigures {
    int number = 0;            ///< from 1, in the order of the files and of the log
    double start = 0;          ///< log clock, seconds since 1970
    double end = 0;            ///< "Guiding Ends at", or the last frame's time when it has none
    long frames = 0, drops = 0;
    std::optional<double> pixelScale; ///< as the section states it
    bool leftOut = false;      ///< its frames could not be read (no start, no columns, no scale)
    AxisFigures a, b;          ///< X and Y, or RA and Dec
    std::vector<GuideEvent> events;
    long eventsNotKept = 0;    ///< beyond what one section keeps

    double seconds() const { return end - start; }
};

/// How the errors are turned into the report's unit.
struct SectionScale {
    enum class Mode { Pixels, Fixed, SectionsOwn };
    Mode mode = Mode::Pixels;
    double arcsecPerPixel = 1; ///< for Fixed
    bool arcseconds() const { return mode != Mode::Pixels; }
};

/// A night: the sections that began between noon and noon on the log's clock.
struct NightFigures {
    std::string date;          ///< the evening's date, "2026-12-14"
    std::vector<SectionFigures> sections;
    TimeCurve curve;
    AxisFigures a, b;          ///< every section together
    long frames = 0, drops = 0;
    double guidingSeconds = 0; ///< the sections' durations together
    std::vector<std::string> files; ///< the files its sections came from
};

/// Reads guide logs a piece at a time and keeps only running figures, the events and a
/// bounded curve: memory does not grow with the size of a log. Fed a file's bytes, or its
/// lines and rows as a GuideLogStream reads them (the report's one pass over a log).
class SectionReader : public GuideLogListener {
public:
    SectionReader(GuideLogAxes axes, SectionScale scale, AlertLevels levels = {});

    /// Starts a new file (a log's sections never run on into the next file).
    void beginFile(const std::string &name);
    /// The next bytes of the current file, in any pieces.
    void feed(std::string_view bytes);
    /// The next line of the current file, without its line end.
    void line(std::string_view text) override;
    /// Its last line, without a line end: a row of frames cut short is left out.
    void lastLine(std::string_view text) override;
    /// A row as the stream read it: taken by this reader's own rules (a drop needs its time,
    /// frame numbers rise through a section), without reading its numbers again.
    void row(const GuideLogRow &row) override;
    /// The current file has ended.
    void endFile();

    /// The nights read so far, sorted by date; call after the last endFile.
    std::vector<NightFigures> takeNights();
    const std::vector<std::string> &notes() const { return m_notes; }

private:
    void readRow(std::string_view text);
    void takeRow(std::optional<double> frame, std::optional<double> time, bool dropped, std::optional<double> a,
                 std::optional<double> b);
    void info(std::string_view text);
    void header(std::string_view text);
    void beginSection(std::string_view text);
    void endSection(std::optional<double> at);
    void addEvent(GuideEvent event);
    void closeStarLost();
    NightFigures &nightOf(double start);

    GuideLogAxes m_axes;
    SectionScale m_scale;
    AlertLevels m_levels;
    std::string m_file;
    std::string m_carry;       ///< a line cut by the end of a piece
    bool m_lastWasCr = false;  ///< the piece before ended in CR: a LF next belongs to it
    bool m_firstLine = true;
    enum class State { Outside, Calibration, Header, Rows } m_state = State::Outside;
    std::optional<double> m_calibrationAt;
    std::optional<SectionFigures> m_section;
    double m_sectionScale = 1;
    GuideLogColumns m_columns;
    double m_lastTime = 0;     ///< the latest row's time in the section
    long m_lastFrame = -1;
    bool m_havePrevious = false;
    double m_previousA = 0, m_previousB = 0;
    std::optional<GuideEvent> m_starLost; ///< a run of lost frames still going
    std::vector<NightFigures> m_nights;
    std::size_t m_night = 0;   ///< the current section's night
    std::vector<std::string_view> m_fields; ///< kept from row to row: no allocation per frame
    std::vector<std::string> m_notes;
    long m_unreadable = 0, m_repeated = 0;
    int m_sections = 0;
};

/// Reads one file through `read` (which fills a buffer and returns the bytes it put there, 0
/// at the end) into `reader`.
void readSections(SectionReader &reader, const std::string &name,
                  const std::function<std::size_t(char *, std::size_t)> &read);

} // namespace velmora
