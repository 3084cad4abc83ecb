#pragma once

#include "live_feed.h"
#include "live_server.h"
#include "live_site.h"
#include "program_windows.h"
#include "serve_address.h"

#include <QString>

#include <functional>
#include <memory>

namespace velmora {

class VelmoraApp;

/// The figure a graph window's set-up draws for these settings (scale, grid, labels, caption
/// with the rms when one was shown), for the page to draw the same.
PageGraph pageGraph(const GraphScale &settings, Graph graph, bool arcseconds, std::optional<double> rms,
                    const AxisNames &names = axisNames(GuideAxes::Camera));

/// The live page of one run: its data gathered beside the windows, its routes and its
/// server. The page learns the program's state only through the view of the tick and the
/// read-only questions below; nothing it receives reaches the program.
class LivePage {
public:
    LivePage(VelmoraApp &app, const ServeOptions &options, ServerLimits limits = {});

    /// Starts listening. The text for the status line: the page's address, or why it could
    /// not listen.
    QString start();
    /// The status line's text now: the address, what the token rule needs said, and the
    /// requests refused for a wrong token.
    QString statusText() const;
    /// Calls `changed` with the new text whenever a request is refused for its token.
    void onStatusChanged(std::function<void(const QString &)> changed);
    TokenRule tokenRule() const { return m_rule; }
    bool listening() const { return m_listening; }
    quint16 port() const { return m_server.port(); }
    LiveFeed &feed() { return m_feed; }

private:
    static LiveSource source(ProgramWindows &windows);

    ServeOptions m_options;
    TokenRule m_rule;
    LiveFeed m_feed;
    LiveSite m_site;
    LiveServer m_server;
    bool m_listening = false;
};

} // namespace velmora
