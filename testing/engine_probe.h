#pragma once

#include "tracking_engine.h"

namespace velmora::test {

/// Puts an engine into states a test would otherwise reach only through thousands of ticks
/// (a nearly full table, a count that locks the Setup dialog).
struct EngineProbe {
    static void setSampleCount(TrackingEngine &engine, int count) { engine.m_rec.sampleCount = count; }
    static SampleTable &sampleTable(TrackingEngine &engine) { return engine.m_sampleTable; }
};

} // namespace velmora::test
