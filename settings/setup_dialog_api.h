#pragma once

#include "program.h"
#include "window_holder.h"

namespace velmora {

class SetupDialog;

/// The Setup dialog, created on first use (loaded, hidden), and what the rest of the program
/// asks of it.
struct SetupWindows {
    /// Gives the holder its factory; nothing is created yet.
    explicit SetupWindows(Program &program);

    Program &program;
    WindowHolder<SetupDialog> dialog;
};

/// The main window's Setup command: decides the pixel-scaling lock from the sample count,
/// then shows the dialog modally (loading it first if needed).
void openSetupDialog(SetupWindows &setup);

/// The guider's new pixel scale, if it has one, becomes the live arcsec/pixel (see
/// TrackingEngine::takeGuiderPixelScale), never while the dialog is open; a dialog loaded
/// and hidden is unloaded, so that its next opening shows the new scale.
void followGuiderPixelScale(SetupWindows &setup);

/// Whether the Setup dialog's "Enable Pixel Scaling" box is ticked; reading it loads the
/// dialog hidden when it is not loaded.
bool setupPixelScalingTicked(SetupWindows &setup);

} // namespace velmora
