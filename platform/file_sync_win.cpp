#include "file_sync.h"

#include <io.h>
#include <windows.h>

namespace velmora {

// QFile::handle() is a C runtime descriptor over the file's Win32 handle.
bool syncFile(int fd)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle) != 0;
}

// Windows has no data-only flush.
bool syncFileData(int fd) { return syncFile(fd); }

} // namespace velmora
