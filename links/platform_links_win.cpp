/*
 * Offers MaxIm as this system's one platform link and builds it on request.
 */
#include "platform_links.h"

#include "maxim_link_win.h"

namespace velmora {

std::vector<LinkChoice> platformLinks()
{
    return {{LinkOptions::Kind::Maxim, "maxim", "MaxIm (its automation object)", "MaxIm", false}};
}

std::unique_ptr<Link> makePlatformLink(const LinkOptions &options, std::function<double()> &monotonicSeconds)
{
    if (options.kind != LinkOptions::Kind::Maxim)
        return nullptr;
    // The caller's clock is given away only here, so it is untouched after a null return.
    return std::make_unique<MaximLink>(MaximOptions{}, std::move(monotonicSeconds));
}

} // namespace velmora
