#pragma once

namespace velmora {

/// A window program on Windows has no console: when started from one without its output
/// redirected, --help, --version and the report write to that console. Elsewhere nothing to do.
void writeToParentConsole();

} // namespace velmora
