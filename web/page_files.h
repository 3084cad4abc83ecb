#pragma once

#include "live_site.h"

#include <vector>

namespace velmora {

/// The page's own files (HTML, script, style sheet), compiled into the program as resources.
std::vector<PageFile> pageFiles();

} // namespace velmora
