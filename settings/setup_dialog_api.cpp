#include "setup_dialog_api.h"

#include "form2.h"

namespace velmora {

void installSetupDialog(Program &program)
{
    program.form2.setFactory([&program] {
        auto *dialog = new Form2(program);
        dialog->Form_Load();
        return dialog;
    });
}

void openSetupDialog(Program &program)
{
    // The first touch loads the dialog if needed; the lock holds for this whole opening.
    program.form2.get()->applyPixelScalingLock(program.engine.sampleCount() > 2);
    program.form2.showModal();
}

bool setupPixelScalingTicked(Program &program) { return program.form2.get()->arcsecEnableTicked(); }

} // namespace velmora
