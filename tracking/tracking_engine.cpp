/*
 * Takes guiding measurements from a link one tick at a time and turns them into table rows,
 * journal lines, statistics, alerts and drawing calls on the view. Beginning a recording leaves
 * the running sums to a flag that the next tick acts on. That tick then polls the link, works
 * through a usable measurement, shows the temperature, lets the no-data alarm count the silence
 * and reports a changed link problem. Within a measurement the order matters: the sums precede the
 * rms alert, and the previous sample's values are replaced last, because steps and drawn segments
 * start from them.
 */
#include "tracking_engine.h"

#include "numbers.h"
#include "tracking_data_file.h"
#include "watch_text.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

/// One axis's peaks and steps, so X and Y share the same steps.
struct AxisStats {
    // References into the engine's statistics, so a write through this struct changes them
    // directly.
    double &p_pk, &n_pk, &max_up, &max_down, &last_up, &last_down, &prev;
};

// Downward steps and negative peaks keep their sign, so a larger one is the smaller number. From
// 0.2 to -0.3 the step is -0.5: it becomes last_down, and max_down too if that was above -0.5,
// while last_up keeps its older value. An unchanged error touches neither step.
void updatePeaksAndSteps(AxisStats a, double val)
{
    if (val >= 0 && val > a.p_pk)
        a.p_pk = val;
    if (val < 0 && val < a.n_pk)
        a.n_pk = val;
    if (val > a.prev) {
        const double step = val - a.prev;
        a.last_up = step;
        if (step > a.max_up)
            a.max_up = step;
    }
    if (val < a.prev) {
        const double step = val - a.prev;
        a.last_down = step;
        if (step < a.max_down)
            a.max_down = step;
    }
}

/// An error as a sample holds it, in single precision; nothing for a value it cannot hold.
std::optional<float> asSingle(double value)
{
    return fitsSingle(value) ? std::optional<float>(float(value)) : std::nullopt;
}

} // namespace

Rgb sequenceColour(int sequence)
{
    // The remainder of a negative number is negative in C++, so 3 is added and the remainder taken
    // again: -1 gives 2, not -1.
    switch (((sequence % 3) + 3) % 3) {
    case 0: return {0, 255, 0};
    case 1: return {100, 0, 100};
    default: return {0, 0, 255};
    }
}

TrackingEngine::TrackingEngine(Link &link, Clock &clock, SoundPlayer &sound, TrackingView &view,
                               std::string rmsSoundPath, std::string deviationSoundPath, int tableRows)
    : m_sampleTable(tableRows), m_link(link), m_clock(clock), m_sound(sound), m_view(view),
      m_rmsSound(std::move(rmsSoundPath)), m_deviationSound(std::move(deviationSoundPath))
{
}

OpenResult TrackingEngine::openLink() { return m_link.open(); }

void TrackingEngine::startUpInitialise()
{
    m_settings = LiveSettings::startUp();
    m_rec.minute_marks = 0;
    m_rec.sequence_num = 1;
}

// True only when the setting really changed, so a caller can tell whether there is a new scale to
// show.
bool TrackingEngine::takeGuiderPixelScale()
{
    // A scale the person set wins over the guider's. After more than two samples the scale also
    // stays, as rows already in the table are not rescaled.
    if (m_personSetPixelScale || m_rec.sampleCount > 2)
        return false;
    const std::optional<double> reported = m_link.pixelScale();
    if (!reported)
        return false;
    // The Setup box is narrow, and PHD2 itself shows its scale with two decimals.
    const double scale = std::round(*reported * 1e4) / 1e4;
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // comparison uses the rounded scale: a report of 1.23456 counts as 1.2346.
    if (!(scale >= 0.01 && scale <= 100) || m_settings.arcsecperpixel.number() == scale)
        return false;
    m_settings.arcsecperpixel = scale;
    return true;
}

// The part shared by a fresh start and a roll-over. The sums are not cleared here but by the next
// tick, through begin_track. Setting m_lastTakenAt to now makes the first sample's gap count from
// the start of the recording, not from the last sample of an earlier one.
void TrackingEngine::beginRecording()
{
    // Every row, not only those of the last recording: the table outlives recordings.
    for (int row = 1; row <= m_sampleTable.rows(); ++row)
        m_sampleTable.set(row, SampleTable::MinuteMark, 0);
    m_rec.begin_track = true;
    m_rec.sampleCount = 0;
    m_rec.timer_old = m_clock.seconds();
    m_lastTakenAt = m_clock.steadySeconds();
    m_rec.sequence_num = 1;
    m_journal->start();
}

void TrackingEngine::startRecording()
{
    m_link.recordingStarted(); // measurements the link holds from before do not count
    beginRecording();
    // Must follow beginRecording, which sets the time passed here.
    m_alarm.recordingStarted(m_lastTakenAt);
}

void TrackingEngine::endRecording()
{
    m_rec.sequence_num = 1;
    m_rec.sampleCount = 0;
    m_journal->close();
    tellAlarm(m_alarm.recordingEnded());
}

// Neither the link nor the alarm is told, so a silence already being counted runs on across the
// change. The old journal is closed before beginRecording starts the next.
void TrackingEngine::rollOverRecording()
{
    m_journal->close();
    beginRecording();
}

void TrackingEngine::discardRecording()
{
    m_rec.begin_track = true;
    m_journal->remove();
}

void TrackingEngine::samplesSaved() { m_journal->remove(); }

int TrackingEngine::pollingPeriodMs(double value)
{
    // Infinity and NaN get the slowest period; a NaN would pass through clamp and make the cast to
    // int undefined.
    if (!std::isfinite(value))
        return 6000;
    // Limits the period to 100 to 6000 ms: 20 becomes 100 and 9000 becomes 6000.
    return int(std::clamp(roundHalfEven(value), 100.0, 6000.0));
}

// Open only in mode 1 and strictly past the delay: with a delay of 10, sample 11 is the first that
// can raise an alert.
bool TrackingEngine::alertGateOpen() const
{
    return m_settings.abort_enable_mode.number() == 1 && m_rec.sampleCount > m_settings.abort_delay.number();
}

void TrackingEngine::tick()
{
    // Done before the poll, so that the full-table check in readMeasurement sees the new count of
    // 0.
    if (m_rec.begin_track) {
        m_stats.sum_x_sq = 0;
        m_stats.sum_y_sq = 0;
        m_rec.sampleCount = 0;
        m_stats.dev_hits = 0;
        m_rec.begin_track = false;
    }

    // Emptied on each tick, so that a tick without a problem also clears the one shown before.
    m_tickProblem.clear();
    float x = 0, y = 0;
    const bool measured = readMeasurement(x, y);
    if (measured)
        takeMeasurement(x, y);
    showTemperature();
    // Runs without a measurement too, since those are the ticks in which silence grows.
    watch(measured);
    reportLink(m_tickProblem);
}

// On true, x and y hold the errors as the link gave them, not yet scaled to arcseconds; on false
// they are left untouched.
bool TrackingEngine::readMeasurement(float &x, float &y)
{
    const PollResult polled = m_link.poll();
    if (polled.kind() == PollResult::Kind::Failed)
        m_tickProblem = polled.error();
    if (polled.kind() != PollResult::Kind::Measured)
        return false;

    // Checked after the poll, so a failing link is still reported while the table is full.
    if (m_rec.sampleCount >= m_sampleTable.rows()) {
        // No room for this measurement: the table should have been emptied when it filled.
        m_view.sampleTableFull();
        return false;
    }

    // Both errors are checked before anything changes, so an unusable value leaves no trace.
    const std::optional<float> vx = asSingle(polled.measurement().x);
    if (!vx) {
        m_tickProblem = unusable::XError;
        return false;
    }
    const std::optional<float> vy = asSingle(polled.measurement().y);
    if (!vy) {
        m_tickProblem = unusable::YError;
        return false;
    }
    // Scaled to arcseconds, an error must still be a number a sample holds: never an infinity
    // in a readout, the table or the journal.
    if (m_settings.pixel_scale.number() == 1) {
        // The product is formed in double, where it can pass the single-precision limit and be
        // caught: 1e38 pixels at 4 arcseconds per pixel gives 4e38, which is refused.
        const double scale = m_settings.arcsecperpixel.number();
        if (!fitsSingle(double(*vx) * scale) || !fitsSingle(double(*vy) * scale)) {
            m_tickProblem = "the guider gave an error too large to hold in arcseconds at this pixel scale";
            return false;
        }
    }
    x = *vx;
    y = *vy;
    return true;
}

void TrackingEngine::takeMeasurement(float x, float y)
{
    // A gap longer than the sequence delay starts a new guiding sequence, measured on the
    // steady clock (setting the system time makes no gap). The alert delay grows by the
    // samples so far, so alerts stay quiet while the new sequence settles.
    const double now = m_clock.steadySeconds();
    // Taken before sampleCount grows. With a delay of 10 and 40 samples recorded, a long gap makes
    // the delay 50; this sample becomes number 41, and alerts can return at sample 51. The larger
    // delay stays in the settings, so a further gap adds to it again.
    const double gap = now - m_lastTakenAt;
    if (gap > m_settings.user_set_delay.number()) {
        m_settings.abort_delay = m_settings.abort_delay.number() + m_rec.sampleCount;
        ++m_rec.sequence_num;
    }
    m_lastTakenAt = now;
    m_rec.timer_old = m_clock.seconds();
    ++m_rec.sampleCount;

    m_rec.x_val = x;
    m_rec.y_val = y;
    if (m_settings.pixel_scale.number() == 1) {
        const double scale = m_settings.arcsecperpixel.number();
        m_rec.x_val = float(m_rec.x_val * scale);
        m_rec.y_val = float(m_rec.y_val * scale);
    }

    // Rows count from 1, and readMeasurement has already refused a measurement that would need a
    // row past the table's end.
    const int row = m_rec.sampleCount;
    // Only the table and the journal get rounded errors; the statistics and the graphs below use
    // the unrounded ones.
    m_sampleTable.set(row, SampleTable::XError, roundToThousandths(m_rec.x_val));
    m_sampleTable.set(row, SampleTable::YError, roundToThousandths(m_rec.y_val));
    m_sampleTable.set(row, SampleTable::Sequence, float(m_rec.sequence_num));
    // Built from the table's values, not from x and y, so the journal line matches what saving
    // this row would write.
    if (m_journal->keepsLines())
        m_journal->append(trackingDataLine(m_sampleTable.at(row, SampleTable::XError),
                                           m_sampleTable.at(row, SampleTable::YError),
                                           m_sampleTable.at(row, SampleTable::Sequence)));

    if (m_view.showsTexts()) {
        m_view.setText(Box::XError, m_shownNumbers.text(Box::XError, m_rec.x_val, "#.###"));
        m_view.setText(Box::YError, m_shownNumbers.text(Box::YError, m_rec.y_val, "#.###"));
    }

    // Must precede updateRms, because this reset also zeroes num_meas, the divisor both axes
    // share.
    if (row == 1) {
        m_rec.minute_marks = 0;
        firstSampleResetX();
    }
    updateRms();
    statusAndRmsAlert();
    deviationAlert();
    peaksAndSteps(Graph::X);
    if (row == 1)
        firstSampleResetY();
    peaksAndSteps(Graph::Y);

    minuteMark();

    const Rgb colour = sequenceColour(m_rec.sequence_num);
    // Horizontal positions count from 0 while rows count from 1: row 5 draws from 3 to 4. For row
    // 1 the previous value equals the current one, so its segment is flat.
    m_view.drawSegment(Graph::Y, float(row - 2), float(m_stats.prev_y), float(row - 1), m_rec.y_val, colour);
    m_view.drawSegment(Graph::X, float(row - 2), float(m_stats.prev_x), float(row - 1), m_rec.x_val, colour);

    m_view.showRms(Graph::X, m_stats.x_rms);
    m_view.showRms(Graph::Y, m_stats.y_rms);

    // Kept until here because peaksAndSteps and drawSegment both need the preceding sample.
    m_stats.prev_x = m_rec.x_val;
    m_stats.prev_y = m_rec.y_val;

    if (row == m_sampleTable.rows())
        m_view.sampleTableFull(); // the next measurement needs a new recording
}

void TrackingEngine::firstSampleResetX()
{
    m_stats.num_meas = 0;
    m_stats.xp_pk = 0;
    m_stats.xn_pk = 0;
    m_stats.x_max_up = 0;
    m_stats.x_max_down = 0;
    // With the previous value equal to the current one, the first sample makes no step, whatever
    // the last recording ended on.
    m_stats.prev_x = m_rec.x_val;
}

void TrackingEngine::firstSampleResetY()
{
    m_stats.yp_pk = 0;
    m_stats.yn_pk = 0;
    m_stats.y_max_up = 0;
    m_stats.y_max_down = 0;
    m_stats.prev_y = m_rec.y_val;
}

// The rms is taken about zero, not about the mean, so a steady offset counts in full: errors of 3
// and 4 give the root of 25 / 2, about 3.54. The count is raised before the division, so the
// divisor is at least 1.
void TrackingEngine::updateRms()
{
    const double x = m_rec.x_val, y = m_rec.y_val;
    m_stats.sum_x_sq += x * x;
    m_stats.sum_y_sq += y * y;
    ++m_stats.num_meas;
    m_stats.x_rms = std::sqrt(m_stats.sum_x_sq / m_stats.num_meas);
    m_stats.y_rms = std::sqrt(m_stats.sum_y_sq / m_stats.num_meas);
}

void TrackingEngine::statusAndRmsAlert()
{
    const bool off = m_settings.abort_enable_mode.number() == 0;
    // Both boxes are set afresh for each sample, and an alert then overwrites its box. This must
    // therefore run before deviationAlert, or its text would be lost.
    m_view.setText(Box::RmsAlert, off ? "Alert Off" : "OKAY");
    m_view.setText(Box::StepAlert, off ? "Alert Off" : "OKAY");

    const bool xOver = m_stats.x_rms > m_settings.x_abort.number();
    const bool yOver = m_stats.y_rms > m_settings.y_abort.number();
    // When both axes are over, Y's text is the one that remains, and the sound is started once.
    if (alertGateOpen() && (xOver || yOver)) {
        if (xOver)
            m_view.setText(Box::RmsAlert, m_axisNames->x.rmsAlert);
        if (yOver)
            m_view.setText(Box::RmsAlert, m_axisNames->y.rmsAlert);
        m_sound.play(m_rmsSound);
    }
}

void TrackingEngine::deviationAlert()
{
    if (!alertGateOpen())
        return;
    // One sample adds at most one hit, however many limits it passes. The downward limits are
    // compared with negative steps, so a larger step lies below them.
    if (m_stats.x_last_up > m_settings.plus_dev.number() || m_stats.x_last_down < m_settings.minus_dev.number()
        || m_stats.y_last_up > m_settings.y_plus_dev.number()
        || m_stats.y_last_down < m_settings.y_minus_dev.number())
        ++m_stats.dev_hits;
    // Hits add up over the recording and need not be consecutive. With a count of 3, the first two
    // stay quiet; from the third on, each sample that finds the gate open alerts again.
    if (m_stats.dev_hits >= m_settings.dev_count.number()) {
        m_view.setText(Box::StepAlert, "Deviation Alert");
        m_sound.play(m_deviationSound);
    }
}

void TrackingEngine::peaksAndSteps(Graph axis)
{
    const bool x = axis == Graph::X;
    const AxisStats a = x ? AxisStats{m_stats.xp_pk, m_stats.xn_pk, m_stats.x_max_up, m_stats.x_max_down,
                                      m_stats.x_last_up, m_stats.x_last_down, m_stats.prev_x}
                          : AxisStats{m_stats.yp_pk, m_stats.yn_pk, m_stats.y_max_up, m_stats.y_max_down,
                                      m_stats.y_last_up, m_stats.y_last_down, m_stats.prev_y};
    // Done before the display check, so the statistics stay complete while no texts are shown.
    updatePeaksAndSteps(a, x ? m_rec.x_val : m_rec.y_val);
    if (!m_view.showsTexts())
        return;

    // Peaks, steps and peak-to-peak in "#.###", then the rms in "#.####".
    const Box boxes[] = {Box::XPeakPlus, Box::XPeakMinus, Box::XStepPlus, Box::XStepMinus, Box::XPeakToPeak, Box::XRms,
                         Box::YPeakPlus, Box::YPeakMinus, Box::YStepPlus, Box::YStepMinus, Box::YPeakToPeak, Box::YRms};
    // Y's six boxes follow X's in the same order, and the order of values below must match them;
    // the sixth box is the rms.
    const Box *box = x ? boxes : boxes + 6;
    const double values[] = {a.p_pk, a.n_pk, a.max_up, a.max_down, a.p_pk - a.n_pk};
    // The errors arrive in single precision; their peaks and steps are read in it too, so a
    // tie such as 0.1235 rounds the way it reads. A step or peak-to-peak between two errors
    // near the largest a sample holds lies beyond it, and is shown in double precision.
    for (int k = 0; k < 5; ++k)
        m_view.setText(box[k], fitsSingle(values[k]) ? m_shownNumbers.text(box[k], float(values[k]), "#.###")
                                                     : m_shownNumbers.text(box[k], values[k], "#.###"));
    m_view.setText(box[5], m_shownNumbers.text(box[5], x ? m_stats.x_rms : m_stats.y_rms, "#.####"));
}

// Restarts from the time of the mark, not from a fixed 60-second grid: a mark made at 62 seconds
// puts the next one after 122.
void TrackingEngine::minuteMark()
{
    m_rec.time_now = m_clock.seconds();
    if (m_rec.sampleCount == 1)
        m_rec.mark_time = m_rec.time_now;
    if (m_rec.time_now - m_rec.mark_time > 60) {
        markMinute();
        m_rec.mark_time = m_rec.time_now;
    }
}

void TrackingEngine::markMinute()
{
    ++m_rec.minute_marks;
    // At 30 samples the mark goes into row 29 and the ticks at position 29. The isRow check covers
    // a call before the second sample, when no earlier row exists.
    const int row = m_rec.sampleCount - 1;
    if (m_sampleTable.isRow(row))
        m_sampleTable.set(row, SampleTable::MinuteMark, float(m_rec.minute_marks));
    m_view.drawMinuteTick(Graph::X, float(m_rec.sampleCount - 1));
    m_view.drawMinuteTick(Graph::Y, float(m_rec.sampleCount - 1));
}

void TrackingEngine::showTemperature()
{
    // A reading that is not finite is treated like no reading at all.
    std::optional<double> t = m_link.temperature();
    if (t && !std::isfinite(*t))
        t.reset();
    // No temperature is shown as a blank box, never as a made-up 0.
    m_view.setText(Box::Temperature, t ? m_shownNumbers.text(Box::Temperature, *t, "##.#") : std::string());
}

void TrackingEngine::setNoDataAlarm(NoDataAlarmSettings settings, std::string soundPath)
{
    m_alarm.configure(settings);
    m_alarmSound = std::move(soundPath);
}

void TrackingEngine::watch(bool measured)
{
    const bool alertsEnabled = m_settings.abort_enable_mode.number() == 1;
    tellAlarm(m_alarm.tick(m_clock.steadySeconds(), measured, alertsEnabled));
}

void TrackingEngine::tellAlarm(AlarmChange change)
{
    if (change == AlarmChange::None)
        return;
    if (change == AlarmChange::Raised || change == AlarmChange::Repeated)
        m_sound.play(m_alarmSound);
    // A cleared alarm passes an empty text; otherwise the text is made now, so a repeat names the
    // silence as it has grown.
    m_view.noDataAlarm(change, change == AlarmChange::Cleared ? std::string() : watchText());
}

// Looks first for a running alarm, then for a recent recovery; outside a recording, or with
// neither, the text is empty.
std::string TrackingEngine::watchText() const
{
    if (!m_alarm.recording())
        return {};
    // The alarm counts on the steady clock; the times it names are the time of day, reckoned
    // back from now.
    const double now = m_clock.steadySeconds();
    const float timeOfDay = m_clock.seconds();
    // With a steady clock of 500, an event at 440 and a time of day of 3600, this gives 3540.
    const auto timeOfDayAt = [&](double steady) { return float(double(timeOfDay) - (now - steady)); };
    if (m_alarm.active()) {
        SilenceFacts facts;
        facts.silentSeconds = m_alarm.silentSeconds(now);
        facts.state = m_link.guiderState();
        facts.stateSince = float(double(timeOfDay) - facts.state.ageSeconds);
        facts.hadMeasurement = m_alarm.hadMeasurement();
        facts.lastMeasurementAt = timeOfDayAt(m_alarm.lastMeasurementAt());
        return alarmText(facts);
    }
    const std::optional<NoDataAlarm::Recovery> &back = m_alarm.lastRecovery();
    if (back && now - back->at < RecoveryNoteSeconds)
        return recoveryText(timeOfDayAt(back->at), back->silentSeconds);
    return {};
}

std::string TrackingEngine::guiderStateLine() const
{
    // Fetched once, so that the state and the time it is said to date from belong together.
    const GuiderState state = m_link.guiderState();
    return guiderStateText(m_link.describe(), state, float(m_clock.seconds() - state.ageSeconds));
}

// Tells the view only when the text changes, so a fault that lasts many ticks is reported once; an
// empty text reports that it has ended.
void TrackingEngine::reportLink(const std::string &problem)
{
    if (problem == m_linkProblem)
        return;
    m_linkProblem = problem;
    m_view.linkStatus(problem);
}

} // namespace velmora
