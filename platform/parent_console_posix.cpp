#include "parent_console.h"

namespace velmora {

void writeToParentConsole() {}

} // namespace velmora
