#pragma once

#include "night_vision.h"
#include "recording_files.h"
#include "services_qt.h"
#include "tracking_engine.h"
#include "tracking_state.h"

namespace velmora {

/// The main window's polling timer, as other windows may change its period.
class PollingTimer {
public:
    virtual ~PollingTimer() = default;
    virtual void setPeriodMs(int periodMs) = 0;
};

/// The program-wide state, reached by every window through one object. The windows
/// themselves are held by the layer that owns them (`SetupWindows`, `GraphWindows`,
/// `ProgramWindows`). No globals: the one Program is made by main() (or by a test) and handed
/// to each window.
struct Program {
    Program(TrackingEngine &engine, Services &services, Link &link)
        : engine(engine), services(services), link(link)
    {
    }

    TrackingEngine &engine;  ///< live settings, recording, sample table, statistics
    Services &services;
    Link &link;
    GraphState graphs;       ///< graph settings and window memory
    PollingTimer *pollingTimer = nullptr; ///< the main window's, once it exists
    RecordingFiles *recordingFiles = nullptr; ///< the journal and the night's files; set by VelmoraApp
    NightVision nightVision; ///< red-only windows; the graphs redraw when it switches
};

} // namespace velmora
