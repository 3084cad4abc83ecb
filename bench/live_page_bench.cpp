// What serving the live page costs the program: the tick at 5 Hz with the simulated guider,
// alone and then with 20 clients polling the page's data as the page does (every 500 ms,
// catching up at once when behind). The CPU time of the program's thread is measured in
// both phases, side by side in one process; the clients run on another thread.
#include "live_page.h"
#include "live_server.h"
#include "live_site.h"
#include "page_files.h"
#include "simulated_guider.h"
#include "tracking_engine.h"
#include "view_fan_out.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>

using namespace velmora;

namespace {

// Counts only the calling thread's CPU time, so a reading on the main thread leaves out the
// clients' work on theirs. Only the difference of two readings is used; 2 s and 500000000 ns read
// as 2.5.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Both readings come from one timer, so they advance together, seconds() from 1000 and
// steadySeconds() from 0.
struct SteadyClock : Clock {
    QElapsedTimer timer;
    SteadyClock() { timer.start(); }
    float seconds() override { return 1000.0f + float(timer.elapsed()) / 1000.0f; }
    double steadySeconds() override { return double(timer.nsecsElapsed()) / 1e9; }
};

struct Silence : SoundPlayer {
    void play(const std::string &) override {}
};

/// One page polling over a kept-alive connection.
class PagePoller : public QObject {
public:
    // The signals are connected before connectToHost, so the first request goes out from
    // connected. The socket and the timer belong to the thread that constructs the poller, which
    // must run an event loop.
    PagePoller(quint16 port, QObject *parent) : QObject(parent), m_port(port)
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(&m_socket, &QTcpSocket::connected, this, [this] { ask(); });
        // A lost connection is counted and not reopened, so this poller's answers stop there.
        connect(&m_socket, &QTcpSocket::disconnected, this, [this] { ++failures; });
        m_next.setSingleShot(true);
        connect(&m_next, &QTimer::timeout, this, [this] { ask(); });
        m_socket.connectToHost(QHostAddress::LocalHost, m_port);
    }

    long answers = 0, failures = 0;
    qsizetype samples = 0;

private:
    // One request is outstanding at a time: this runs on connecting and then from m_next, which
    // read() starts only after a whole answer.
    void ask()
    {
        m_socket.write("GET /live.json?after=" + QByteArray::number(samples) + "&recording=" + m_recording
                       + " HTTP/1.1\r\nHost: bench\r\n\r\n");
    }

    // An answer may arrive in pieces. Until the header's blank line and the whole body are there,
    // the bytes stay in m_buffer for the next readyRead: with end at 100 and a length of 500, it
    // waits for 604 bytes.
    void read()
    {
        m_buffer += m_socket.readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const qsizetype at = m_buffer.indexOf("Content-Length: ");
        const qsizetype length = m_buffer.mid(at + 16).split('\r').first().toLongLong();
        if (m_buffer.size() < end + 4 + length)
            return;
        const QJsonObject a = QJsonDocument::fromJson(m_buffer.mid(end + 4, length)).object();
        m_buffer.remove(0, end + 4 + length);
        ++answers;
        const QByteArray id = a["recording_id"].toString().toUtf8();
        if (id != m_recording)
            samples = 0;
        m_recording = id;
        // The next request continues after the last sample received: from 40 with 10 samples gives
        // 50. If count is 60, the poller asks again at once, otherwise after 500 ms.
        samples = a["from"].toInt() + a["samples"].toArray().size();
        m_next.start(samples < a["count"].toInt() ? 0 : 500);
    }

    quint16 m_port;
    QTcpSocket m_socket;
    QTimer m_next;
    QByteArray m_buffer;
    QByteArray m_recording;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to 1 second.
    const int phaseSeconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    constexpr int Clients = 20;

    SteadyClock clock;
    Silence silence;
    NoView windows;
    ViewFanOut views(windows);
    // The guider and the engine read the same clock, so simulated measurements and ticks share one
    // time.
    SimulatedGuider guider(SimulatorOptions{0.2, 5}, [&clock] { return double(clock.seconds()); });
    TrackingEngine engine(guider, clock, silence, views, "ae35.wav", "sorry.wav");
    GraphState graphs;
    LiveSource source;
    bool recording = true;
    source.recording = [&recording] { return recording; };
    source.linkStatus = [&guider] { return "Guider: " + guider.describe(); };
    source.graph = [&graphs](Graph g, std::optional<double> rms) {
        return pageGraph(g == Graph::X ? graphs.x : graphs.y, g, false, rms);
    };
    LiveFeed feed(source, "bench");
    views.add(feed);
    LiveSite site(pageFiles(), feed, "");
    LiveServer server([&site](const HttpRequest &r) { return site.respond(r); });
    QString error;
    // Port 0 lets the system pick a free port; the clients get it from server.port().
    if (!server.listen(QHostAddress::LocalHost, 0, &error)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(error));
        return 1;
    }

    engine.openLink();
    engine.startUpInitialise();
    engine.startRecording();
    QTimer tick;
    tick.setInterval(200);
    QObject::connect(&tick, &QTimer::timeout, [&engine] { engine.tick(); });
    tick.start();

    // Runs the event loop, and with it the tick and the server, until the single shot quits it.
    // The CPU time is divided by the measured wall time: 0.05 s over 10 s is 0.5 %. Recording
    // continues from one phase into the next.
    const auto phase = [&](const char *name) {
        const double cpu0 = threadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(phaseSeconds * 1000, &app, &QCoreApplication::quit);
        app.exec();
        const double percent = 100.0 * (threadCpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
        std::printf("%-34s %7.3f %% of a core (%d s, %d samples so far)\n", name, percent, phaseSeconds, feed.sampleCount());
        return percent;
    };

    const double alone = phase("tick at 5 Hz, no client");

    QThread clientThread;
    clientThread.start();
    // Has no parent, since Qt does not move an object that has one to another thread.
    auto *home = new QObject;
    home->moveToThread(&clientThread);
    std::vector<PagePoller *> pollers;
    // The pollers are created on the client thread, where their parent lives. The blocking call
    // returns once the list is filled, so the captured locals stay valid.
    QMetaObject::invokeMethod(
        home, [&] {
            for (int k = 0; k < Clients; ++k)
                pollers.push_back(new PagePoller(server.port(), home));
        },
        Qt::BlockingQueuedConnection);
    const double served = phase("tick at 5 Hz, 20 clients polling");
    long answers = 0, failures = 0, behind = 0;
    // Runs on the client thread while the main thread waits, so neither the pollers' counters nor
    // the feed change during the sums. The pollers are then deleted on their own thread.
    QMetaObject::invokeMethod(
        home, [&] {
            for (const PagePoller *p : pollers) {
                answers += p->answers;
                failures += p->failures;
                // Summed over the clients: 20 clients each 2 samples short give 40.
                behind += feed.sampleCount() - p->samples;
            }
            qDeleteAll(pollers);
        },
        Qt::BlockingQueuedConnection);
    clientThread.quit();
    clientThread.wait();
    // Deleted only after wait(), when its thread no longer runs.
    delete home;

    std::printf("%-34s %ld answers, %ld connections lost, %ld samples behind in all\n", "the clients got", answers,
                failures, behind);
    std::printf("%-34s %7.3f %% of a core (goal: at most 1 %%)\n", "cost of the 20 clients", served - alone);
    // The limit is on the difference in percentage points: 0.4 alone and 1.1 served cost 0.7,
    // which exits with 0.
    return served - alone <= 1.0 ? 0 : 1;
}
