#pragma once

#include "tracking_engine.h"

namespace velmora::test {

/// Puts an engine into states a test would otherwise reach only through thousands of ticks
/// (a nearly full table, a count that locks the Setup dialog).
struct EngineProbe {
    static void setSampleCount(TrackingEngine &engine, int count) { engine.m_rec.i = count; }
    static SampleTable &track_data(TrackingEngine &engine) { return engine.m_track_data; }
};

} // namespace velmora::test
