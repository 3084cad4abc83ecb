#pragma once

#include "recording_file.h"
#include "sample_table.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// What `velmora --report FILE` was asked for.
struct ReportOptions {
    std::string file;                      ///< a PHD2 guide log or a tracking data file, or a folder
    std::vector<std::string> moreFiles;    ///< a season: more guide logs or folders of them
    bool json = false;                     ///< one JSON object instead of the table
    std::string outDir;                    ///< where x.png and y.png go; empty for none
    std::optional<double> arcsecPerPixel;  ///< numbers in arcseconds at this scale
    bool arcsec = false;                   ///< numbers in arcseconds at the log's own scale
    GuideLogAxes axes = GuideLogAxes::Camera;
    double guideCycleSeconds = 2.0;        ///< spacing of a tracking data file's rows
    bool night = false;                    ///< the page opens in night vision
};

/// The main window's numbers for one axis at the end of a recording.
struct AxisNumbers {
    double rms = 0;
    double peakPlus = 0, peakMinus = 0; ///< +Peak, -Peak
    double stepPlus = 0, stepMinus = 0; ///< +Step, -Step
    double pkPk() const { return peakPlus - peakMinus; }
};

/// The numbers of a stretch of samples, as the main window shows them when it ends.
struct ReportPart {
    int firstSample = 1;  ///< number of its first sample in the whole recording
    int samples = 0;
    int sequences = 0;    ///< guiding sequences, by the sequence-delay rule
    std::optional<double> seconds; ///< from the first sample to the last; none without times
    AxisNumbers x, y;
};

/// The numbers of a whole file: each table's worth (15000 samples at most, as one recording
/// of the sample table holds) and the whole.
struct NightReport {
    bool arcseconds = false;
    /// Samples the engine could not take, as it cannot take an error beyond what a sample
    /// holds once scaled to arcseconds; left out of every number.
    int leftOut = 0;
    ReportPart whole;
    std::vector<ReportPart> tables;
};

/// runNightReport one sample at a time: the engine holds one table's worth and each finished
/// table leaves a few numbers, so a file of any length is reported on in bounded memory.
class NightReportRun {
public:
    /// `timed`: the samples carry their times (a guide log); otherwise one guide cycle apart.
    NightReportRun(bool timed, std::optional<double> arcsecPerPixel, double guideCycleSeconds);
    ~NightReportRun();

    void add(const RecordedSample &sample);
    NightReport finish();

    struct TableRun; ///< one finished table's figures, for joining

private:
    struct Table;
    double timeOf(const RecordedSample &sample);
    void startTable(double startClock);
    void endTable();

    bool m_timed;
    std::optional<double> m_arcsecPerPixel;
    double m_cycle, m_sequenceDelay;
    std::unique_ptr<Table> m_table;
    std::vector<TableRun> m_runs;
    std::size_t m_offered = 0;
    double m_firstTime = 0, m_lastTime = 0;
    double m_untimedClock = 0;
    int m_untimedSequence = 1;
};

/// Runs the tracking engine over every sample, a table's worth per recording, with a clock
/// that follows the file's times (a tracking data file: one guide cycle per row, and a gap
/// longer than the sequence delay where its sequence number changes). `arcsecPerPixel`
/// turns on pixel scaling.
NightReport runNightReport(const Recording &recording, std::optional<double> arcsecPerPixel, double guideCycleSeconds);

/// The report as a table under the main window's labels, in its number forms; with the RA
/// and Dec axes the labels name them instead of X and Y.
std::string reportText(const NightReport &report, GuideLogAxes axes = GuideLogAxes::Camera);

/// The report as one JSON object with unrounded numbers.
std::string reportJson(const NightReport &report);

} // namespace velmora
