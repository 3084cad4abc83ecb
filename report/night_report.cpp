#include "night_report.h"

#include "numbers.h"
#include "report_json.h"
#include "tracking_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

/// Serves one sample of the file each time the report raises it.
class FileLink : public Link {
public:
    void raise(const RecordedSample &sample) { m_raised = Measurement{sample.x, sample.y}; }

    OpenResult open() override { return OpenResult::ok(); }
    PollResult poll() override
    {
        if (!m_raised)
            return PollResult::notReady();
        const Measurement m = *m_raised;
        m_raised.reset();
        return PollResult::measured(m);
    }
    std::optional<double> temperature() override { return std::nullopt; } // a file holds none
    std::string describe() const override { return "the report's file"; }

private:
    std::optional<Measurement> m_raised;
};

/// The file's clock: the time of the sample being taken; a file's times are never stepped.
struct FileClock : Clock {
    float now = 0;
    float seconds() override { return now; }
    double steadySeconds() override { return now; }
};

struct NoSound : SoundPlayer {
    void play(const std::string &) override {}
};

/// The time from one sample to another, to the millisecond a guide log gives its times in.
double secondsBetween(double from, double to) { return std::round((to - from) * 1000) / 1000; }

} // namespace

/// One recording of the sample table's worth, and what joining it to its neighbours needs.
struct NightReportRun::TableRun {
    ReportPart part;
    double sumXSq = 0, sumYSq = 0;
    float firstX = 0, firstY = 0, lastX = 0, lastY = 0;
    int firstSequence = 1, lastSequence = 1;
    int offered = 0; ///< samples of the file given to the engine
    double firstTime = 0;
};

namespace {

/// The step from the last sample of one table to the first of the next, which neither
/// table's recording saw.
void joinStep(AxisNumbers &whole, float before, float after)
{
    const double step = double(after) - double(before);
    whole.stepPlus = std::max(whole.stepPlus, step);
    whole.stepMinus = std::min(whole.stepMinus, step);
}

ReportPart joinTables(const std::vector<NightReportRun::TableRun> &runs)
{
    ReportPart whole = runs.front().part;
    whole.sequences = runs.front().part.sequences;
    double sumXSq = runs.front().sumXSq, sumYSq = runs.front().sumYSq;
    for (std::size_t k = 1; k < runs.size(); ++k) {
        const NightReportRun::TableRun &run = runs[k];
        whole.samples += run.part.samples;
        // Each table's recording starts in the sequence the table before ended in.
        whole.sequences += run.lastSequence - 1;
        sumXSq += run.sumXSq;
        sumYSq += run.sumYSq;
        for (auto [w, p] : {std::pair{&whole.x, &run.part.x}, std::pair{&whole.y, &run.part.y}}) {
            w->peakPlus = std::max(w->peakPlus, p->peakPlus);
            w->peakMinus = std::min(w->peakMinus, p->peakMinus);
            w->stepPlus = std::max(w->stepPlus, p->stepPlus);
            w->stepMinus = std::min(w->stepMinus, p->stepMinus);
        }
        joinStep(whole.x, runs[k - 1].lastX, run.firstX);
        joinStep(whole.y, runs[k - 1].lastY, run.firstY);
    }
    whole.x.rms = std::sqrt(sumXSq / whole.samples);
    whole.y.rms = std::sqrt(sumYSq / whole.samples);
    return whole;
}

/// Peaks and steps read in single precision, as the main window reads them; one beyond it
/// (a step between two errors near the largest a sample holds) in double.
std::string readout3(double value)
{
    return fitsSingle(value) ? patternFormat(float(value), "#.###") : patternFormat(value, "#.###");
}
std::string readout4(double value) { return patternFormat(value, "#.####"); }

/// The text and blanks up to `width`; at least one blank, so a long number never runs into
/// the next column.
std::string padded(std::string text, std::size_t width)
{
    text.append(text.size() < width ? width - text.size() : 1, ' ');
    return text;
}

/// Hours, minutes and seconds, worked out in double precision: a log's times may lie further
/// apart than any integer holds.
std::string duration(double seconds)
{
    const double whole = std::floor(std::fabs(seconds));
    char text[512]; // wide enough for any double's hours
    std::snprintf(text, sizeof text, "%s%.0f:%02d:%02d (%.1f s)", seconds < 0 ? "-" : "", std::floor(whole / 3600),
                  int(std::fmod(std::floor(whole / 60), 60)), int(std::fmod(whole, 60)), seconds);
    return text;
}

void appendPart(std::string &out, const ReportPart &part, bool arcseconds, GuideLogAxes axes)
{
    out += "Samples    " + std::to_string(part.samples) + "\n";
    out += "Sequences  " + std::to_string(part.sequences) + "\n";
    out += "Duration   " + (part.seconds ? duration(*part.seconds) : std::string("not in the file")) + "\n";
    out += std::string("Unit       ") + (arcseconds ? "arcseconds" : "pixels") + "\n";
    if (part.samples == 0)
        return;
    out += "\n";
    const struct {
        const char *xLabel, *yLabel, *raLabel, *decLabel;
        std::string (*form)(double);
        double (*value)(const AxisNumbers &);
    } rows[] = {
        {"+X Peak", "+YPeak", "+RA Peak", "+Dec Peak", readout3, [](const AxisNumbers &a) { return a.peakPlus; }},
        {"-X Peak", "-Y Peak", "-RA Peak", "-Dec Peak", readout3, [](const AxisNumbers &a) { return a.peakMinus; }},
        {"+X Step", "+Y Step", "+RA Step", "+Dec Step", readout3, [](const AxisNumbers &a) { return a.stepPlus; }},
        {"-X Step", "-Y Step", "-RA Step", "-Dec Step", readout3, [](const AxisNumbers &a) { return a.stepMinus; }},
        {"X Pk-Pk", "Y Pk-Pk", "RA Pk-Pk", "Dec Pk-Pk", readout3, [](const AxisNumbers &a) { return a.pkPk(); }},
        {"X rms", "Y rms", "RA rms", "Dec rms", readout4, [](const AxisNumbers &a) { return a.rms; }},
    };
    const bool raDec = axes == GuideLogAxes::RaDec;
    for (const auto &row : rows)
        out += padded(raDec ? row.raLabel : row.xLabel, 9) + padded(row.form(row.value(part.x)), 10)
               + padded(raDec ? row.decLabel : row.yLabel, 9) + row.form(row.value(part.y)) + "\n";
}

/// A peak or step, a single-precision number as the main window reads it: 1.213, not the
/// 1.2130000591278076 its widening to double would print.
std::string jsonSingle(double value) { return fitsSingle(value) ? jsonNumber(float(value)) : jsonNumber(value); }

std::string jsonAxis(const AxisNumbers &a)
{
    return "{\"rms\": " + jsonNumber(a.rms) + ", \"peak_plus\": " + jsonSingle(a.peakPlus) + ", \"peak_minus\": "
           + jsonSingle(a.peakMinus) + ", \"step_plus\": " + jsonSingle(a.stepPlus) + ", \"step_minus\": "
           + jsonSingle(a.stepMinus) + ", \"pk_pk\": " + jsonSingle(a.pkPk()) + "}";
}

std::string jsonPart(const ReportPart &part, bool arcseconds, bool withFirst)
{
    std::string out = "{";
    if (withFirst)
        out += "\"first_sample\": " + std::to_string(part.firstSample) + ", ";
    out += "\"samples\": " + std::to_string(part.samples) + ", \"sequences\": " + std::to_string(part.sequences)
           + ", \"seconds\": " + (part.seconds ? jsonNumber(*part.seconds) : std::string("null"))
           + ", \"unit\": \"" + (arcseconds ? "arcseconds" : "pixels") + "\"";
    const bool any = part.samples > 0;
    out += ", \"x\": " + (any ? jsonAxis(part.x) : std::string("null"));
    out += ", \"y\": " + (any ? jsonAxis(part.y) : std::string("null"));
    return out;
}

} // namespace

/// One table's worth in the making: the engine the report runs over it.
struct NightReportRun::Table {
    FileLink link;
    FileClock clock;
    NoSound sound;
    NoView view;
    TrackingEngine engine{link, clock, sound, view, {}, {}};
    TableRun run;
};

NightReportRun::NightReportRun(bool timed, std::optional<double> arcsecPerPixel, double guideCycleSeconds)
    : m_timed(timed), m_arcsecPerPixel(arcsecPerPixel), m_cycle(guideCycleSeconds),
      m_sequenceDelay(LiveSettings::startUp().user_set_delay.number())
{
}

NightReportRun::~NightReportRun() = default;

double NightReportRun::timeOf(const RecordedSample &sample)
{
    if (m_timed)
        return sample.seconds;
    // A tracking data file has no times: its rows come one guide cycle apart, with a gap
    // longer than the sequence delay where the stored sequence number changes, so the engine
    // finds the sequences the file holds.
    m_untimedClock += m_cycle;
    if (sample.sequence != m_untimedSequence && sample.sequence != 0)
        m_untimedClock += m_sequenceDelay;
    m_untimedSequence = sample.sequence;
    return m_untimedClock;
}

void NightReportRun::startTable(double startClock)
{
    m_table = std::make_unique<Table>();
    TrackingEngine &engine = m_table->engine;
    engine.startUpInitialise();
    if (m_arcsecPerPixel) {
        engine.editSettings().pixel_scale = 1.0;
        engine.editSettings().arcsecperpixel = *m_arcsecPerPixel;
    }
    m_table->clock.now = float(startClock);
    engine.startRecording();
    m_table->run.part.firstSample = int(m_offered) + 1;
}

void NightReportRun::add(const RecordedSample &sample)
{
    const double time = timeOf(sample);
    if (!m_table)
        // A recording starts at its first sample; a later table's at the sample before its
        // own, so the gap rule sees the real gap between the two.
        startTable(m_offered == 0 ? (m_timed ? time : 0) : m_lastTime);
    if (m_offered == 0)
        m_firstTime = time;
    Table &table = *m_table;
    table.clock.now = float(time);
    table.link.raise(sample);
    table.engine.tick();
    if (table.run.offered++ == 0) {
        table.run.firstX = table.engine.recording().x_val;
        table.run.firstY = table.engine.recording().y_val;
        table.run.firstSequence = table.engine.recording().sequence_num;
        table.run.firstTime = time;
    }
    ++m_offered;
    m_lastTime = time;
    if (table.run.offered == SampleTable::Rows)
        endTable();
}

void NightReportRun::endTable()
{
    Table &table = *m_table;
    const TrackingEngine &engine = table.engine;
    const Statistics &s = engine.statistics();
    TableRun &run = table.run;
    run.part.samples = engine.sampleCount();
    run.lastSequence = engine.recording().sequence_num;
    run.part.sequences = run.part.samples > 0 ? run.lastSequence - run.firstSequence + 1 : 0;
    if (m_timed && run.offered > 0)
        run.part.seconds = secondsBetween(run.firstTime, m_lastTime);
    run.part.x = {s.x_rms, s.xp_pk, s.xn_pk, s.x_max_up, s.x_max_down};
    run.part.y = {s.y_rms, s.yp_pk, s.yn_pk, s.y_max_up, s.y_max_down};
    run.sumXSq = s.sum_x_sq;
    run.sumYSq = s.sum_y_sq;
    run.lastX = engine.recording().x_val;
    run.lastY = engine.recording().y_val;
    m_runs.push_back(run);
    m_table.reset();
}

NightReport NightReportRun::finish()
{
    if (m_table)
        endTable();
    if (m_runs.empty()) {
        // No sample at all: one empty recording, as the main window ends one.
        startTable(0);
        endTable();
    }

    NightReport report;
    report.arcseconds = m_arcsecPerPixel.has_value();
    for (const TableRun &run : m_runs)
        report.leftOut += run.offered - run.part.samples;
    if (m_runs.size() == 1) {
        report.whole = m_runs.front().part;
    } else {
        report.whole = joinTables(m_runs);
        if (m_timed)
            report.whole.seconds = secondsBetween(m_firstTime, m_lastTime);
    }
    for (const TableRun &run : m_runs)
        report.tables.push_back(run.part);
    m_runs.clear();
    return report;
}

NightReport runNightReport(const Recording &recording, std::optional<double> arcsecPerPixel, double guideCycleSeconds)
{
    NightReportRun run(recording.timed(), arcsecPerPixel, guideCycleSeconds);
    for (const RecordedSample &sample : recording.samples)
        run.add(sample);
    return run.finish();
}

std::string reportText(const NightReport &report, GuideLogAxes axes)
{
    std::string out;
    const bool several = report.tables.size() > 1;
    if (several)
        out += "Whole recording\n\n";
    appendPart(out, report.whole, report.arcseconds, axes);
    if (!several)
        return out;
    for (const ReportPart &part : report.tables) {
        out += "\nSamples " + std::to_string(part.firstSample) + " to "
               + std::to_string(part.firstSample + part.samples - 1) + " (one sample table)\n\n";
        appendPart(out, part, report.arcseconds, axes);
    }
    return out;
}

std::string reportJson(const NightReport &report)
{
    std::string out = jsonPart(report.whole, report.arcseconds, false);
    if (report.tables.size() > 1) {
        out += ", \"tables\": [";
        for (std::size_t k = 0; k < report.tables.size(); ++k)
            out += (k ? ", " : "") + jsonPart(report.tables[k], report.arcseconds, true) + "}";
        out += "]";
    }
    return out + "}\n";
}

} // namespace velmora
