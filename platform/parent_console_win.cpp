#include "parent_console.h"

#include <cstdio>

#include <windows.h>

namespace velmora {

namespace {
bool hasHandle(DWORD which)
{
    const HANDLE h = ::GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}
} // namespace

void writeToParentConsole()
{
    // Output redirected to a file or a pipe already has its handles: keep them.
    if (hasHandle(STD_OUTPUT_HANDLE) && hasHandle(STD_ERROR_HANDLE))
        return;
    if (!::AttachConsole(ATTACH_PARENT_PROCESS))
        return; // started from Explorer or the Start menu: no console, nothing to show
    if (!hasHandle(STD_OUTPUT_HANDLE) || _fileno(stdout) < 0)
        std::freopen("CONOUT$", "w", stdout);
    if (!hasHandle(STD_ERROR_HANDLE) || _fileno(stderr) < 0)
        std::freopen("CONOUT$", "w", stderr);
}

} // namespace velmora
