#pragma once

#include "program.h"

#include <functional>

/// Start Recording and End Recording, in their fixed order of engine and graph steps. The main
/// window adds its own parts (the buttons, the timer, the save prompt) through the callbacks.
namespace velmora {

/// Closes and re-creates both graph windows around the engine's start of a recording;
/// `startTimer` runs where the polling timer starts.
void startRecordingSteps(Program &program, const std::function<void()> &startTimer);

/// Ends the recording: `savePrompt` runs (modally) while the samples are still counted,
/// then the sample count is reset and the graph windows' geometry remembered.
void endRecordingSteps(Program &program, const std::function<void()> &savePrompt);

} // namespace velmora
