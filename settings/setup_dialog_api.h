#pragma once

#include "program.h"

/// What the rest of the program asks of the Setup dialog (SetupDialog).
namespace velmora {

/// Gives the holder of SetupDialog its factory. Called once, before any window is used.
void installSetupDialog(Program &program);

/// The main window's Setup command: decides the pixel-scaling lock from the sample count,
/// then shows the dialog modally (loading it first if needed).
void openSetupDialog(Program &program);

/// Whether the Setup dialog's "Enable Pixel Scaling" box is ticked; reading it loads the
/// dialog hidden when it is not loaded.
bool setupPixelScalingTicked(Program &program);

} // namespace velmora
