/*
 * Gives the main window its factory and points the graphs at the shared window places.
 */
#include "program_windows.h"

#include "main_window.h"

namespace velmora {

ProgramWindows::ProgramWindows(Program &program) : program(program), setup(program), graphs(program, setup)
{
    mainWindow.setFactory([this] { return new MainWindow(*this); });
    graphs.places = &places;
}

} // namespace velmora
