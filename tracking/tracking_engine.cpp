#include "tracking_engine.h"

#include "numbers.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

/// One axis's peaks and steps, so X and Y share the same steps.
struct AxisStats {
    double &p_pk, &n_pk, &max_up, &max_down, &last_up, &last_down, &prev;
};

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

} // namespace

Rgb sequenceColour(int sequence)
{
    switch (((sequence % 3) + 3) % 3) {
    case 0: return {0, 255, 0};
    case 1: return {100, 0, 100};
    default: return {0, 0, 255};
    }
}

TrackingEngine::TrackingEngine(Link &link, Clock &clock, SoundPlayer &sound, TrackingView &view,
                               std::string rmsSoundPath, std::string deviationSoundPath)
    : m_link(link), m_clock(clock), m_sound(sound), m_view(view),
      m_rmsSound(std::move(rmsSoundPath)), m_deviationSound(std::move(deviationSoundPath))
{
}

LinkWrite TrackingEngine::open_link()
{
    if (LinkWrite w = m_link.set(dispid::OpenSwitchA, true); !w)
        return w;
    return m_link.set(dispid::OpenSwitchB, true);
}

void TrackingEngine::startUpInitialise()
{
    settings = LiveSettings::startUp();
    rec.minute_marks = 0;
    rec.sequence_num = 1;
}

void TrackingEngine::clearMinuteMarks()
{
    for (int row = 1; row <= 2000; ++row)
        track_data.set(row, SampleTable::MinuteMark, 0);
}

void TrackingEngine::armRecording()
{
    rec.begin_track = 1;
    rec.i = 0;
    m_link.recordingStarted();
}

void TrackingEngine::markRecordingStart()
{
    rec.timer_old = m_clock.seconds();
    m_lastTakenAt = m_clock.steadySeconds();
    rec.sequence_num = 1;
}

int TrackingEngine::pollingPeriodMs(double value)
{
    if (!std::isfinite(value))
        return 6000;
    return int(std::clamp(roundHalfEven(value), 100.0, 6000.0));
}

bool TrackingEngine::alertGateOpen() const
{
    return settings.abort_enable_mode.number() == 1 && rec.i > settings.abort_delay.number();
}

void TrackingEngine::Timer1_Timer()
{
    if (rec.begin_track == 1) {
        stats.sum_x_sq = 0;
        stats.sum_y_sq = 0;
        rec.i = 0;
        stats.dev_hits = 0;
        rec.begin_track = 0;
    }

    m_tickProblem.clear();
    float x = 0, y = 0;
    if (readMeasurement(x, y))
        takeMeasurement(x, y);
    showTemperature();
    reportLink(m_tickProblem);
}

std::optional<bool> TrackingEngine::readFlag(int dispatchId)
{
    const LinkRead r = m_link.get(dispatchId);
    if (!r) {
        m_tickProblem = r.error;
        return std::nullopt;
    }
    const std::optional<bool> flag = toBool(*r.value);
    if (!flag)
        m_tickProblem = "the guider gave a readiness flag that is not True or False";
    return flag;
}

bool TrackingEngine::readMeasurement(float &x, float &y)
{
    const std::optional<bool> ready = readFlag(dispid::ReadyA);
    if (!ready || !*ready)
        return false;
    const std::optional<bool> ready2 = readFlag(dispid::ReadyB);
    if (!ready2 || !*ready2)
        return false;

    if (rec.i >= SampleTable::Rows) {
        // No room for this measurement: the recording has to end.
        m_view.sampleTableFull();
        return false;
    }

    // Both errors are read before anything changes, so a failed read leaves no trace.
    const LinkRead rx = m_link.get(dispid::GuiderXError);
    const std::optional<float> vx = rx ? toSingle(*rx.value) : std::nullopt;
    if (!vx) {
        m_tickProblem = rx ? "the guider gave an X error that is not a number" : rx.error;
        return false;
    }
    const LinkRead ry = m_link.get(dispid::GuiderYError);
    const std::optional<float> vy = ry ? toSingle(*ry.value) : std::nullopt;
    if (!vy) {
        m_tickProblem = ry ? "the guider gave a Y error that is not a number" : ry.error;
        return false;
    }
    x = *vx;
    y = *vy;
    return true;
}

void TrackingEngine::takeMeasurement(float x, float y)
{
    // Sequence gap, on the steady clock: setting the system time makes no gap.
    const double now = m_clock.steadySeconds();
    const double gap = now - m_lastTakenAt;
    if (gap > settings.user_set_delay.number()) {
        settings.abort_delay = settings.abort_delay.number() + rec.i;
        ++rec.sequence_num;
    }
    m_lastTakenAt = now;
    rec.timer_old = m_clock.seconds();
    ++rec.i;

    rec.x_val = x;
    rec.y_val = y;
    if (settings.pixel_scale.number() == 1) {
        const double scale = settings.arcsecperpixel.number();
        rec.x_val = float(rec.x_val * scale);
        rec.y_val = float(rec.y_val * scale);
    }

    const int i = rec.i;
    track_data.set(i, SampleTable::XError, roundToThousandths(rec.x_val));
    track_data.set(i, SampleTable::YError, roundToThousandths(rec.y_val));
    track_data.set(i, SampleTable::Sequence, float(rec.sequence_num));

    m_view.setText(Box::Text2, patternFormat(rec.x_val, "#.###"));
    m_view.setText(Box::Text3, patternFormat(rec.y_val, "#.###"));

    if (i == 1) {
        rec.minute_marks = 0;
        firstSampleResetX();
    }
    updateRms();
    statusAndRmsAlert();
    deviationAlert();
    peaksAndSteps(Graph::X);
    if (i == 1)
        firstSampleResetY();
    peaksAndSteps(Graph::Y);

    minuteMark();

    const Rgb colour = sequenceColour(rec.sequence_num);
    m_view.drawSegment(Graph::Y, float(i - 2), float(stats.prev_y), float(i - 1), rec.y_val, colour);
    m_view.drawSegment(Graph::X, float(i - 2), float(stats.prev_x), float(i - 1), rec.x_val, colour);

    m_view.showRms(Graph::X, stats.x_rms);
    m_view.showRms(Graph::Y, stats.y_rms);

    stats.prev_x = rec.x_val;
    stats.prev_y = rec.y_val;
}

void TrackingEngine::firstSampleResetX()
{
    stats.num_meas = 0;
    stats.xp_pk = 0;
    stats.xn_pk = 0;
    stats.x_max_up = 0;
    stats.x_max_down = 0;
    stats.prev_x = rec.x_val;
}

void TrackingEngine::firstSampleResetY()
{
    stats.yp_pk = 0;
    stats.yn_pk = 0;
    stats.y_max_up = 0;
    stats.y_max_down = 0;
    stats.prev_y = rec.y_val;
}

void TrackingEngine::updateRms()
{
    const double x = rec.x_val, y = rec.y_val;
    stats.sum_x_sq += x * x;
    stats.sum_y_sq += y * y;
    ++stats.num_meas;
    stats.x_rms = std::sqrt(stats.sum_x_sq / stats.num_meas);
    stats.y_rms = std::sqrt(stats.sum_y_sq / stats.num_meas);
}

void TrackingEngine::statusAndRmsAlert()
{
    const bool off = settings.abort_enable_mode.number() == 0;
    m_view.setText(Box::rmstext, off ? "Alert Off" : "OKAY");
    m_view.setText(Box::step_size, off ? "Alert Off" : "OKAY");

    const bool xOver = stats.x_rms > settings.x_abort.number();
    const bool yOver = stats.y_rms > settings.y_abort.number();
    if (alertGateOpen() && (xOver || yOver)) {
        if (xOver)
            m_view.setText(Box::rmstext, "rms X Error");
        if (yOver)
            m_view.setText(Box::rmstext, "rms Y Error");
        m_sound.play(m_rmsSound);
    }
}

void TrackingEngine::deviationAlert()
{
    if (!alertGateOpen())
        return;
    if (stats.x_last_up > settings.plus_dev.number() || stats.x_last_down < settings.minus_dev.number()
        || stats.y_last_up > settings.y_plus_dev.number()
        || stats.y_last_down < settings.y_minus_dev.number())
        ++stats.dev_hits;
    if (stats.dev_hits >= settings.dev_count.number()) {
        m_view.setText(Box::step_size, "Deviation Alert");
        m_sound.play(m_deviationSound);
    }
}

void TrackingEngine::peaksAndSteps(Graph axis)
{
    const bool x = axis == Graph::X;
    const AxisStats a = x ? AxisStats{stats.xp_pk, stats.xn_pk, stats.x_max_up, stats.x_max_down,
                                      stats.x_last_up, stats.x_last_down, stats.prev_x}
                          : AxisStats{stats.yp_pk, stats.yn_pk, stats.y_max_up, stats.y_max_down,
                                      stats.y_last_up, stats.y_last_down, stats.prev_y};
    updatePeaksAndSteps(a, x ? rec.x_val : rec.y_val);

    // Peaks, steps and peak-to-peak in "#.###", then the rms in "#.####".
    const Box boxes[] = {Box::Text8, Box::Text9, Box::Text10, Box::Text11, Box::Text16, Box::avgx,
                         Box::Text12, Box::Text13, Box::Text14, Box::Text15, Box::Text17, Box::avgy};
    const Box *box = x ? boxes : boxes + 6;
    const double values[] = {a.p_pk, a.n_pk, a.max_up, a.max_down, a.p_pk - a.n_pk};
    // The errors arrive in single precision; their peaks and steps are read in it too, so a
    // tie such as 0.1235 rounds the way it reads.
    for (int k = 0; k < 5; ++k)
        m_view.setText(box[k], patternFormat(float(values[k]), "#.###"));
    m_view.setText(box[5], patternFormat(x ? stats.x_rms : stats.y_rms, "#.####"));
}

void TrackingEngine::minuteMark()
{
    rec.time_now = m_clock.seconds();
    if (rec.i == 1)
        rec.mark_time = rec.time_now;
    if (rec.time_now - rec.mark_time > 60) {
        draw_line();
        rec.mark_time = rec.time_now;
    }
}

void TrackingEngine::draw_line()
{
    ++rec.minute_marks;
    const int row = rec.i - 1;
    if (SampleTable::isRow(row))
        track_data.set(row, SampleTable::MinuteMark, float(rec.minute_marks));
    m_view.drawMinuteTick(Graph::X, float(rec.i - 1));
    m_view.drawMinuteTick(Graph::Y, float(rec.i - 1));
}

void TrackingEngine::showTemperature()
{
    const LinkRead r = m_link.get(dispid::Temperature);
    const std::optional<double> t = r ? toDouble(*r.value) : std::nullopt;
    // No temperature is shown as a blank box, never as a made-up 0.
    m_view.setText(Box::Text4, t ? patternFormat(*t, "##.#") : std::string());
}

void TrackingEngine::reportLink(const std::string &problem)
{
    if (problem == m_linkProblem)
        return;
    m_linkProblem = problem;
    m_view.linkStatus(problem);
}

} // namespace velmora
