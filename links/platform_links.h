#pragma once

#include "link_factory.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

/// The links only some systems have (MaxIm on Windows, Ekos on Linux), from the one file of
/// this system that links/CMakeLists.txt picks.
std::vector<LinkChoice> platformLinks();

/// The link of a kind that platformLinks() lists; nothing for any other kind.
std::unique_ptr<Link> makePlatformLink(const LinkOptions &options, std::function<double()> &monotonicSeconds);

} // namespace velmora
