#pragma once

#include "fakes.h"
#include "program.h"
#include "test_fakes.h"

namespace velmora::test {

/// A whole Program over fakes, for tests of the windows: a scripted guider, a hand-moved
/// clock, recorded sounds, message boxes and save dialogs, and a temporary program folder.
struct TestProgram : FakeServices {
    EffectLog log;
    ScriptedLink link;
    RecordingView view{log};
    TrackingEngine engine{link, clock, sound, view, "ae35.wav", "sorry.wav"};
    Program program{engine, services, link};

    TestProgram()
    {
        engine.openLink();
        engine.startUpInitialise();
    }
};

} // namespace velmora::test
