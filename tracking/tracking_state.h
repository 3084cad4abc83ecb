#pragma once

#include "live_value.h"

namespace velmora {

/// The live settings, read afresh by every tick and replaced by the Setup dialog.
struct LiveSettings {
    LiveValue timer_interval;     ///< polling period, ms
    LiveValue user_set_delay;     ///< sequence delay, s
    LiveValue pixel_scale;        ///< 1: errors in arcseconds
    LiveValue arcsecperpixel;     ///< arcseconds per pixel
    LiveValue abort_enable_mode;  ///< 1: alerts on
    LiveValue abort_delay;        ///< alerts only while the sample count exceeds it
    LiveValue x_abort;
    LiveValue y_abort;
    LiveValue plus_dev;
    LiveValue minus_dev;
    LiveValue y_plus_dev;
    LiveValue y_minus_dev;
    LiveValue dev_count;

    /// The values the program starts with (also the Setup dialog's Program Defaults).
    static LiveSettings startUp();
};

/// The state of the current recording.
struct RecordingState {
    int sampleCount = 0;       ///< samples taken, and the row of the latest one
    int sequence_num = 1;      ///< guiding sequence within the recording, from 1
    float timer_old = 0;       ///< clock at the latest measurement (or at Start Recording)
    bool begin_track = false;  ///< the next tick resets the sums
    float x_val = 0, y_val = 0; ///< latest errors, scaled, unrounded
    float time_now = 0;        ///< clock at the latest measurement, for minute marks
    float mark_time = 0;       ///< clock at the latest minute mark
    int minute_marks = 0;      ///< minute marks of this recording
};

/// The error statistics of one recording, and the last steps that outlive it.
struct Statistics {
    double sum_x_sq = 0, sum_y_sq = 0;
    int num_meas = 0;
    double x_rms = 0, y_rms = 0;
    double xp_pk = 0, xn_pk = 0, yp_pk = 0, yn_pk = 0;
    double x_max_up = 0, x_max_down = 0, y_max_up = 0, y_max_down = 0;
    double x_last_up = 0, x_last_down = 0, y_last_up = 0, y_last_down = 0;
    double prev_x = 0, prev_y = 0;
    int dev_hits = 0;
};

/// The scale of one error graph.
struct GraphScale {
    double width = 300;  ///< abscissa of the right edge
    double height = 2;   ///< half the vertical range, in error units
    double start = 1;    ///< abscissa of the left edge, and the first row redrawn
};

/// Remembered geometry of one graph window, in twips.
struct WindowMemory {
    float left = 0, top = 0, width = 0, height = 0;
    bool restore = false;      ///< the next set-up applies the remembered geometry
    bool remembered = false;   ///< false until something was remembered
};

/// The graph settings and window memory of both graphs.
struct GraphState {
    GraphScale x, y;
    WindowMemory x_win, y_win;
};

} // namespace velmora
