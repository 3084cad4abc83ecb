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

void openSetupDialog(SetupWindows &setup)
{
    // The first touch loads the dialog if needed; the lock holds for this whole opening.
    setup.dialog.get()->applyPixelScalingLock(setup.program.engine.sampleCount() > 2);
    setup.dialog.showModal();
}

bool setupPixelScalingTicked(SetupWindows &setup) { return setup.dialog.get()->pixelScalingTicked(); }

} // namespace velmora
