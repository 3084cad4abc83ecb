/*
 * Flushes an open descriptor's data to disk, true on success.
 */
#include "file_sync.h"

#include <unistd.h>

namespace velmora {

bool syncFile(int fd) { return ::fsync(fd) == 0; }

bool syncFileData(int fd) { return ::fdatasync(fd) == 0; }

} // namespace velmora
