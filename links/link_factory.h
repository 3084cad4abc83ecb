#pragma once

#include "link.h"
#include "phd2_guide_log.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

/// Which guider link to use, as chosen on the command line.
struct LinkOptions {
    enum class Kind { Simulator, Phd2, Replay, Maxim, Ekos };
    /// MaxIm's automation object where it can exist, the simulator elsewhere.
#ifdef _WIN32
    static constexpr Kind DefaultKind = Kind::Maxim;
#else
    static constexpr Kind DefaultKind = Kind::Simulator;
#endif

    Kind kind = DefaultKind;
    std::string host = "127.0.0.1"; ///< PHD2's host
    std::uint16_t port = 4400;      ///< PHD2's event server port (4400 for its first instance)
    std::string replayFile;         ///< the tracking data file or PHD2 guide log to replay
    double guideCycleSeconds = 2.0; ///< simulator and replay
    bool guideCycleGiven = false;   ///< a guide log replays at its own pace unless true
    /// The axes the errors are read along and named by: a guide log's columns, PHD2's
    /// dx, dy or RA and Dec distances (see runAxes for the guiders that give only X and Y).
    GuideAxes axes = GuideAxes::Camera;
    std::uint32_t seed = 1;         ///< simulator
    double dropoutStartSeconds = 0; ///< simulator: its drop-out starts this long into the first recording...
    double dropoutSeconds = 0;      ///< ...and lasts this long; none when 0
    /// Ekos: the arcsec/pixel its arcseconds are turned into pixels at (Setup's); 1 when not given.
    std::function<double()> arcsecPerPixel;
};

/// One guider a person can choose, as the Guider dialog and the remembered choice name it.
struct LinkChoice {
    LinkOptions::Kind kind;
    const char *key;        ///< kept in the preferences and --link's word: "sim", "phd2", "ekos", "replay", "maxim"
    const char *title;      ///< the dialog's words
    /// The program the start-up prompt asks to be running. The stand-ins (the simulator, a
    /// replay) keep the automation object's own prompt.
    const char *promptName;
    /// It can give errors along RA and Dec: PHD2 sends them with every step, Ekos has no
    /// others, a replay reads a guide log's RA and Dec columns (or a recording said to hold
    /// them). The simulator and MaxIm's automation object know only the camera's X and Y.
    bool raDec;
};

/// The guiders this build can reach, in the order the Guider dialog lists them.
const std::vector<LinkChoice> &availableLinks();
/// The entry of `kind`; the default's when this build cannot make it.
const LinkChoice &linkChoice(LinkOptions::Kind kind);
/// The entry whose key is `key`; null when none is (a preference from another build).
const LinkChoice *linkChoiceByKey(std::string_view key);

/// The axes a run's numbers are named by, and what the status line says about them.
struct RunAxes {
    GuideAxes axes = GuideAxes::Camera;
    std::string note; ///< empty, or why RA and Dec were chosen but X and Y are shown
};
/// The chosen axes where the link can give them; camera X and Y, with a note, where it
/// cannot (RA and Dec remembered from the Guider dialog, and a guider that has only X and Y).
RunAxes runAxes(const LinkOptions &link);

/// A steady time source in seconds, counting from its creation.
std::function<double()> steadySeconds();

/// The chosen link, not yet opened: failures (PHD2 not reachable, a replay file that cannot
/// be read) come from opening it, as the start-up prompt can show them and retry.
/// `monotonicSeconds` defaults to steadySeconds().
std::unique_ptr<Link> makeLink(const LinkOptions &options, std::function<double()> monotonicSeconds = {});

} // namespace velmora
