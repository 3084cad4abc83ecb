#pragma once

namespace velmora {

/// Pushes what was written to the open file `fd` (as QFile::handle() gives it) from the
/// system's cache to the disk; false when the system says it could not.
/// syncFileData may leave out what only describes the file (its times), where the system allows.
bool syncFile(int fd);
bool syncFileData(int fd);

} // namespace velmora
