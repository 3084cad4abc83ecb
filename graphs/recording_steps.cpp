#include "recording_steps.h"

#include "graph_windows.h"

namespace velmora {

void startRecordingSteps(Program &program, const std::function<void()> &startTimer)
{
    TrackingEngine &engine = program.engine;
    closeGraphWindow(program, Graph::X);
    closeGraphWindow(program, Graph::Y);
    engine.clearMinuteMarks();
    reapplyRememberedXSize(program);
    startTimer();
    engine.armRecording();
    clearAndShowGraphWindow(program, Graph::X);
    clearAndShowGraphWindow(program, Graph::Y);
    engine.markRecordingStart();
}

void endRecordingSteps(Program &program, const std::function<void()> &savePrompt)
{
    program.engine.rec.sequence_num = 1;
    savePrompt();
    reapplyRememberedXSize(program);
    program.engine.rec.i = 0;
    rememberGraphGeometry(program);
    program.graphs.x_win.restore = 1;
    program.graphs.y_win.restore = 1;
}

} // namespace velmora
