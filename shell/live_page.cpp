/*
 * Serves the running program's state as a page over HTTP. Requests arrive at m_server, which
 * passes them to m_site for the answer; m_site is built on the page files, m_feed and the token.
 * The feed observes the app and also gets callbacks from source() that read the windows, engine
 * and link when called. Construction only wires this together: start() opens the port.
 */
#include "live_page.h"

#include "main_window.h"
#include "graph_figure.h"
#include "page_files.h"
#include "velmora_app.h"

#include <cstdio>
#include <random>

namespace velmora {

namespace {

// Joins two 32-bit draws and prints them as 16 hex digits, zero-padded so the length is constant;
// the 17th char holds the terminator.
std::string newRunId()
{
    std::random_device device;
    const std::uint64_t value = (std::uint64_t(device()) << 32) | device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

PageGraph pageGraph(const GraphScale &settings, Graph graph, bool arcseconds, std::optional<double> rms,
                    const AxisNames &names)
{
    RecordingSurface surface;
    surface.setScale(setUpScale(settings));
    drawGraphFrame(surface, settings.width);

    PageGraph page;
    const UserScale scale = surface.scale();
    page.left = scale.left;
    page.top = scale.top;
    page.width = scale.width;
    page.height = scale.height;
    for (const DrawOp &op : surface.ops) {
        // Whatever is not a line is copied as text, so a new kind of operation needs its own
        // branch here.
        if (op.kind == DrawOp::Kind::Line)
            page.lines.push_back({op.x1, op.y1, op.x2, op.y2, op.colour});
        else
            page.texts.push_back({op.x1, op.y1, op.text});
    }
    page.tickColour = MinuteTickColour;
    page.tickHalfHeight = scale.top / 16;
    const std::string base = baseCaption(graph, arcseconds, names);
    page.caption = rms ? rmsCaption(base, *rms) : base;
    return page;
}

// Members are initialised in the header's order: settleToken works on m_options before m_site
// takes the token from it, and m_feed exists before m_site is given it. m_server comes after
// m_site, so it is destroyed first.
LivePage::LivePage(VelmoraApp &app, const ServeOptions &options, ServerLimits limits)
    : m_options(options), m_rule(settleToken(m_options)), m_feed(source(app.windows()), newRunId()),
      m_site(pageFiles(), m_feed, m_options.token.toStdString()),
      m_server([this](const HttpRequest &request) { return m_site.respond(request); }, limits)
{
    app.addObserver(m_feed);
}

LiveSource LivePage::source(ProgramWindows &windows)
{
    Program &program = windows.program;
    LiveSource s;
    s.recording = [&windows] {
        const MainWindow *form = windows.mainWindow.peek();
        return form && form->recording();
    };
    s.linkStatus = [&program, &windows] {
        if (const MainWindow *form = windows.mainWindow.peek())
            return form->linkStatusText().toStdString();
        return "Guider: " + program.link.describe();
    };
    s.graph = [&program](Graph graph, std::optional<double> rms) {
        const bool arcseconds = program.engine.settings().pixel_scale.number() != 0;
        return pageGraph(graph == Graph::X ? program.graphs.x : program.graphs.y, graph, arcseconds, rms,
                         program.engine.axisNames());
    };
    s.guiderState = [&program] { return program.engine.guiderStateLine(); };
    s.axes = [&program] { return program.engine.axisNames().axes; };
    s.alarm = [&program, &windows] {
        const MainWindow *form = windows.mainWindow.peek();
        return form && form->statusShowsAlarm() ? program.engine.watchText() : std::string();
    };
    return s;
}

QString LivePage::start()
{
    QString error;
    m_listening = m_server.listen(m_options.address, m_options.port, &error);
    if (!m_listening) {
        // An IPv6 address has colons of its own, so brackets set the port apart, as in [::1]:8080.
        const QString where = m_options.address.protocol() == QAbstractSocket::IPv6Protocol
                                  ? QStringLiteral("[%1]:%2").arg(m_options.address.toString()).arg(m_options.port)
                                  : QStringLiteral("%1:%2").arg(m_options.address.toString()).arg(m_options.port);
        return QStringLiteral("Live page: cannot listen on %1 (%2)").arg(where, error);
    }
    return statusText();
}

QString LivePage::statusText() const
{
    return livePageStatus(pageAddress(m_server.address(), m_server.port(), m_options.token), m_rule,
                          m_server.tokenRefusals());
}

void LivePage::onStatusChanged(std::function<void(const QString &)> changed)
{
    // With m_server as context the connection ends with the server, a member of this page, so
    // `this` stays valid. A second call adds a listener beside the first.
    QObject::connect(&m_server, &LiveServer::tokenRefused, &m_server,
                     [this, changed = std::move(changed)] { changed(statusText()); });
}

} // namespace velmora
