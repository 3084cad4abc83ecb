/*
 * Offers Ekos as this system's one platform link and builds it on request, returning null for
 * another kind.
 */
#include "platform_links.h"

#include "ekos_link.h"

namespace velmora {

std::vector<LinkChoice> platformLinks()
{
    return {{LinkOptions::Kind::Ekos, "ekos", "Ekos in KStars (its guide module on D-Bus)", "Ekos", true}};
}

std::unique_ptr<Link> makePlatformLink(const LinkOptions &options, std::function<double()> &monotonicSeconds)
{
    if (options.kind != LinkOptions::Kind::Ekos)
        return nullptr;
    std::function<double()> scale = options.arcsecPerPixel;
    // Calling an empty std::function throws, so a constant 1.0 takes its place.
    if (!scale)
        scale = [] { return 1.0; };
    return std::make_unique<EkosLink>(EkosOptions{}, std::move(monotonicSeconds), std::move(scale));
}

} // namespace velmora
