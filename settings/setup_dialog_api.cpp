#include "setup_dialog_api.h"

#include "setup_dialog.h"

namespace velmora {

SetupWindows::SetupWindows(Program &program) : program(program)
{
    dialog.setFactory([this] {
        auto *created = new SetupDialog(*this);
        created->load();
        return created;
    });
}

void followGuiderPixelScale(SetupWindows &setup)
{
    const SetupDialog *dialog = setup.dialog.peek();
    if (dialog && dialog->isVisible())
        return; // its boxes and its Cancel hold the scale of its opening
    if (setup.program.engine.takeGuiderPixelScale() && dialog)
        setup.dialog.close();
}

void openSetupDialog(SetupWindows &setup)
{
    followGuiderPixelScale(setup);
    // The first touch loads the dialog if needed; the lock holds for this whole opening.
    setup.dialog.get()->applyPixelScalingLock(setup.program.engine.sampleCount() > 2);
    setup.dialog.showModal();
}

bool setupPixelScalingTicked(SetupWindows &setup) { return setup.dialog.get()->pixelScalingTicked(); }

} // namespace velmora
