#pragma once

#include "fakes.h"
#include "tracking_engine.h"

namespace velmora::test {

/// An engine over the Qt-free fakes: a scripted link, a hand-moved clock, and the sounds and
/// view effects it causes, in order, in one log. `tableRows` gives a small sample table.
struct EngineOverFakes {
    explicit EngineOverFakes(int tableRows = SampleTable::Rows)
        : engine{link, clock, sound, view, "ae35", "sorry", tableRows}
    {
    }

    EffectLog log;
    ScriptedLink link;
    ManualClock clock;
    RecordingSound sound{log};
    RecordingView view{log};
    TrackingEngine engine;
};

} // namespace velmora::test
