#include "setup_dialog_api.h"

#include "setup_dialog.h"

namespace velmora {

void installSetupDialog(Program &program)
{
    program.setupDialog.setFactory([&program] {
        auto *dialog = new SetupDialog(program);
        dialog->load();
        return dialog;
    });
}

void openSetupDialog(Program &program)
{
    // The first touch loads the dialog if needed; the lock holds for this whole opening.
    program.setupDialog.get()->applyPixelScalingLock(program.engine.sampleCount() > 2);
    program.setupDialog.showModal();
}

bool setupPixelScalingTicked(Program &program) { return program.setupDialog.get()->pixelScalingTicked(); }

} // namespace velmora
