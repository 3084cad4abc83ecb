// The live page's server under a pipelined flood: the recording must keep its rate. The tick
// runs at 10 Hz with the simulated guider over a recording of 1000 samples, first with the
// server idle, then while four clients (a child process, as an attacker would be) pipeline
// `GET /live.json?after=0` as fast as the server takes them, each answer some 30 kB. Printed
// side by side: samples recorded per second, how late the tick came, and the program's memory
// idle, at the flood's peak and a few seconds after it.
//
//   velmora_bench_live_page_flood [SECONDS]     (each phase; default 20)
#include "live_server.h"
#include "live_site.h"
#include "page_files.h"
#include "simulated_guider.h"
#include "tracking_engine.h"
#include "view_fan_out.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

constexpr int TickMs = 100;
constexpr int FloodClients = 4;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// Real time, which the recording of 1000 samples before the phases runs ahead of.
struct SteadyClock : Clock {
    QElapsedTimer timer;
    double aheadSeconds = 0;
    SteadyClock() { timer.start(); }
    float seconds() override { return 1000.0f + float(steadySeconds()); }
    double steadySeconds() override { return double(timer.nsecsElapsed()) / 1e9 + aheadSeconds; }
};

struct Silence : SoundPlayer {
    void play(const std::string &) override {}
};

/// One flooding client: keeps the connection full of pipelined requests and reads every
/// answer, for `seconds`. The answers it got whole.
long flood(quint16 port, int seconds)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return -1;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string requests;
    for (int k = 0; k < 450; ++k)
        requests += "GET /live.json?after=0 HTTP/1.1\r\nHost: bench\r\n\r\n";
    std::size_t sent = 0;
    std::vector<char> buffer(64 * 1024);
    std::string carry; // the end of the last read, where a status line may be cut
    long answers = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        pollfd p{fd, POLLIN | POLLOUT, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        if (p.revents & (POLLERR | POLLHUP))
            break;
        if (p.revents & POLLOUT) {
            const ssize_t n = ::send(fd, requests.data() + sent, requests.size() - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent = (sent + std::size_t(n)) % requests.size();
        }
        if (p.revents & POLLIN) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            std::string text = carry + std::string(buffer.data(), std::size_t(n));
            for (std::size_t at = text.find("HTTP/1.1 200 "); at != std::string::npos; at = text.find("HTTP/1.1 200 ", at + 1))
                ++answers;
            carry = text.substr(text.size() - std::min<std::size_t>(text.size(), 12));
        }
    }
    ::close(fd);
    return answers;
}

int floodMain(quint16 port, int seconds)
{
    std::vector<std::thread> clients;
    std::atomic<long> answers{0};
    for (int k = 0; k < FloodClients; ++k)
        clients.emplace_back([&] { answers += flood(port, seconds); });
    for (std::thread &client : clients)
        client.join();
    std::printf("%ld\n", answers.load());
    return 0;
}

/// What one phase measured.
struct Phase {
    double samplesPerSecond = 0;
    double cpuPercent = 0; ///< of the program's thread, tick and server together
    double lateMaxMs = 0;
    double late99Ms = 0;
    double peakMegabytes = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--flood") == 0)
        return floodMain(quint16(std::atoi(argv[2])), std::atoi(argv[3]));

    QCoreApplication app(argc, argv);
    const int phaseSeconds = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;

    SteadyClock clock;
    Silence silence;
    NoView windows;
    ViewFanOut views(windows);
    // The guider measures twice per tick, so every tick that comes records a sample.
    SimulatedGuider guider(SimulatorOptions{TickMs / 2000.0, 5}, [&clock] { return double(clock.seconds()); });
    TrackingEngine engine(guider, clock, silence, views, "ae35.wav", "sorry.wav");
    // The graphs' frames (a few kB of each answer, drawn by the windows' code) are left out:
    // the server alone is measured.
    LiveSource source;
    bool recording = true;
    source.recording = [&recording] { return recording; };
    source.linkStatus = [&guider] { return "Guider: " + guider.describe(); };
    LiveFeed feed(source, "bench");
    views.add(feed);
    LiveSite site(pageFiles(), feed, "");
    LiveServer server([&site](const HttpRequest &r) { return site.respond(r); });
    QString error;
    if (!server.listen(QHostAddress::LocalHost, 0, &error)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(error));
        return 1;
    }

    engine.openLink();
    engine.startUpInitialise();
    engine.startRecording();
    // A recording of 1000 samples, so that every answer carries 1000.
    for (int k = 0; k < 1000; ++k) {
        clock.aheadSeconds += TickMs / 1000.0;
        engine.tick();
    }

    QElapsedTimer sinceTick;
    std::vector<double> lateMs;
    double peakMegabytes = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(TickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        lateMs.push_back(double(sinceTick.nsecsElapsed()) / 1e6 - TickMs);
        sinceTick.start();
        engine.tick();
        peakMegabytes = std::max(peakMegabytes, residentMegabytes());
    });

    const auto phase = [&](int seconds) {
        lateMs.clear();
        peakMegabytes = 0;
        const int before = engine.sampleCount();
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = threadCpuSeconds();
        sinceTick.start();
        tick.start();
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        app.exec();
        tick.stop();
        Phase p;
        p.samplesPerSecond = (engine.sampleCount() - before) / (double(wall.elapsed()) / 1000.0);
        p.cpuPercent = 100.0 * (threadCpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
        std::sort(lateMs.begin(), lateMs.end());
        if (!lateMs.empty()) {
            p.lateMaxMs = lateMs.back();
            p.late99Ms = lateMs[std::size_t(double(lateMs.size() - 1) * 0.99)];
        }
        p.peakMegabytes = peakMegabytes;
        return p;
    };

    const Phase idle = phase(phaseSeconds);
    const double idleMegabytes = residentMegabytes();

    QProcess attacker;
    attacker.start(QCoreApplication::applicationFilePath(),
                   {"--flood", QString::number(server.port()), QString::number(phaseSeconds)});
    if (!attacker.waitForStarted(5000)) {
        std::fprintf(stderr, "cannot start the flooding clients\n");
        return 1;
    }
    const Phase flooded = phase(phaseSeconds + 1); // the attacker's own start-up included
    attacker.waitForFinished(10000);
    const long answers = QString::fromLatin1(attacker.readAllStandardOutput()).trimmed().toLong();
    // The server lets go of what the flood left; then the memory is read again.
    phase(3);
    const double afterMegabytes = residentMegabytes();
    recording = false;

    std::printf("%-40s %10s %10s\n", "", "idle", "flooded");
    std::printf("%-40s %10.2f %10.2f   ratio %.3f (goal: 1)\n", "samples recorded per second", idle.samplesPerSecond,
                flooded.samplesPerSecond, flooded.samplesPerSecond / idle.samplesPerSecond);
    std::printf("%-40s %10.1f %10.1f\n", "program's thread, % of a core", idle.cpuPercent, flooded.cpuPercent);
    std::printf("%-40s %10.1f %10.1f\n", "tick late, 99th percentile (ms)", idle.late99Ms, flooded.late99Ms);
    std::printf("%-40s %10.1f %10.1f\n", "tick late, worst (ms)", idle.lateMaxMs, flooded.lateMaxMs);
    std::printf("%-40s %10.1f %10.1f\n", "memory, peak of the phase (MB)", idle.peakMegabytes, flooded.peakMegabytes);
    std::printf("%-40s %10.1f %10.1f   after - idle %+.1f MB (goal: within 10)\n", "memory at the end (MB)",
                idleMegabytes, afterMegabytes, afterMegabytes - idleMegabytes);
    const double answerKilobytes = double(feed.answer("", 0).size()) / 1024.0;
    std::printf("%-40s %10s %10ld   (%d clients, %d s, %.0f kB each, %.0f MB in all)\n", "answers the flood got", "",
                answers, FloodClients, phaseSeconds, answerKilobytes, double(answers) * answerKilobytes / 1024.0);
    const bool kept = flooded.samplesPerSecond >= 0.95 * idle.samplesPerSecond && afterMegabytes - idleMegabytes <= 10.0;
    return kept ? 0 : 1;
}
