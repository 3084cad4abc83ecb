/*
 * Keeps the table of guider links this system offers and builds the chosen one. Lookups by kind or
 * key and the choice of axes all read that table, while makeLink() copies the options each link
 * needs into its own structure. A kind for which no link is made ends as the simulated guider.
 */
#include "link_factory.h"

#include "phd2_link.h"
#include "platform_links.h"
#include "replay_link.h"
#include "simulated_guider.h"

#include <QElapsedTimer>

#include <algorithm>

namespace velmora {

const std::vector<LinkChoice> &availableLinks()
{
    using Kind = LinkOptions::Kind;
    // Built once, at the first call, and not changed afterwards, so the references and pointers
    // the lookups return stay valid.
    static const std::vector<LinkChoice> links = [] {
        std::vector<LinkChoice> all{
            {Kind::Simulator, "sim", "The simulated guider", "MaxIm", false},
            {Kind::Phd2, "phd2", "PHD2 (its event server)", "PHD2", true},
            {Kind::Replay, "replay", "A replay of a recording or a PHD2 guide log", "MaxIm", true},
        };
        // What only this system has goes before the replay; the default leads.
        const std::vector<LinkChoice> own = platformLinks();
        all.insert(all.end() - 1, own.begin(), own.end());
        // Stable, so the others keep their order: if PHD2 were the default, the list would run
        // phd2, sim, the platform's own, replay.
        std::stable_partition(all.begin(), all.end(), [](const LinkChoice &c) { return c.kind == LinkOptions::DefaultKind; });
        return all;
    }();
    return links;
}

const LinkChoice &linkChoice(LinkOptions::Kind kind)
{
    for (const LinkChoice &choice : availableLinks())
        if (choice.kind == kind)
            return choice;
    // Relies on the default kind being in the list on every platform; without it this call would
    // repeat without end.
    return linkChoice(LinkOptions::DefaultKind);
}

const LinkChoice *linkChoiceByKey(std::string_view key)
{
    for (const LinkChoice &choice : availableLinks())
        if (key == choice.key)
            return &choice;
    // An unknown key gives null instead of the default, so the caller can tell a wrong key from a
    // valid one.
    return nullptr;
}

RunAxes runAxes(const LinkOptions &link)
{
    // Camera axes suit every link, and a link marked raDec takes the axes as asked; the empty text
    // means there is nothing to tell the user.
    if (link.axes == GuideAxes::Camera || linkChoice(link.kind).raDec)
        return {link.axes, {}};
    const std::string guider = link.kind == LinkOptions::Kind::Simulator ? "The simulated guider" : "MaxIm";
    return {GuideAxes::Camera, guider + " gives camera X and Y only: its errors are named X and Y, not RA and Dec"};
}

std::function<double()> steadySeconds()
{
    // std::function must be copyable, so the timer is shared: copies of the returned function
    // count from the same start.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return double(timer->nsecsElapsed()) / 1e9; };
}

std::unique_ptr<Link> makeLink(const LinkOptions &options, std::function<double()> monotonicSeconds)
{
    if (!monotonicSeconds)
        monotonicSeconds = steadySeconds();
    switch (options.kind) {
    case LinkOptions::Kind::Phd2: {
        Phd2Options phd2;
        phd2.host = QString::fromStdString(options.host);
        phd2.port = options.port;
        phd2.session.axes = options.axes;
        return std::make_unique<Phd2Link>(phd2, std::move(monotonicSeconds));
    }
    case LinkOptions::Kind::Replay:
        return std::make_unique<ReplayLink>(ReplayOptions{options.replayFile, options.guideCycleSeconds,
                                                          options.guideCycleGiven, options.axes},
                                            std::move(monotonicSeconds));
    case LinkOptions::Kind::Maxim:
    case LinkOptions::Kind::Ekos:
        // The clock is passed without a move here, because a null result falls through to the
        // simulated guider, which still needs it.
        if (std::unique_ptr<Link> own = makePlatformLink(options, monotonicSeconds))
            return own;
        break; // the command line offers only what availableLinks() lists
    case LinkOptions::Kind::Simulator:
        break;
    }
    return std::make_unique<SimulatedGuider>(SimulatorOptions{options.guideCycleSeconds, options.seed,
                                                              options.dropoutStartSeconds, options.dropoutSeconds},
                                             std::move(monotonicSeconds));
}

} // namespace velmora
