/*
 * Builds a fresh set of start-up settings with alerts off, errors left unscaled and each minus_dev
 * limit mirroring its plus_dev.
 */
#include "tracking_state.h"

namespace velmora {

LiveSettings LiveSettings::startUp()
{
    LiveSettings s;
    s.timer_interval = 200;
    s.user_set_delay = 5;
    s.pixel_scale = 0;
    s.arcsecperpixel = 1;
    s.abort_enable_mode = 0;
    s.abort_delay = 10;
    s.x_abort = 0.5;
    s.y_abort = 0.5;
    s.plus_dev = 0.8;
    s.minus_dev = -0.8;
    s.y_plus_dev = 0.8;
    s.y_minus_dev = -0.8;
    s.dev_count = 5;
    return s;
}

} // namespace velmora
