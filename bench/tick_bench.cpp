// The main window's tick with a new sample, as the real windows run it over fake services:
// the tick alone, the tick with the repaint it causes (offscreen), the tick with and without
// the journal of the recording, CPU while recording at 5 Hz, and memory with a full sample
// table and both graphs open.
#include "fakes.h"
#include "graph_window.h"
#include "main_window.h"
#include "startup_prompt.h"
#include "modal_helper.h"
#include "recording_files.h"
#include "test_fakes.h"
#include "thread_timing.h"
#include "twips.h"
#include "velmora_app.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::bench;
using namespace velmora::test;

namespace {

constexpr int TimedTicks = 1000;
constexpr int JournalTicks = 2001; // of each kind
constexpr double MaxCpuShare = 0.6; // recording at 5 Hz, in % of one core

/// Wall-clock seconds one call of `work` takes: a tick that waits for the disk shows here only.
template <typename Work> double wallTimed(Work &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double maximum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

/// A value of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').front().toDouble() / 1024;
    return 0;
}

struct Run : FakeServices {
    ScriptedLink *link = nullptr;
    std::unique_ptr<VelmoraApp> app;
    int n = 0;

    Run()
    {
        // The journal's folder: VELMORA_BENCH_FOLDER to measure a particular disk.
        if (qEnvironmentVariableIsSet("VELMORA_BENCH_FOLDER"))
            services.folders.recordings = qEnvironmentVariable("VELMORA_BENCH_FOLDER");
        auto scripted = std::make_unique<ScriptedLink>();
        link = scripted.get();
        app = std::make_unique<VelmoraApp>(services, std::move(scripted));
        whenModal<StartupPrompt>([](StartupPrompt *prompt) { prompt->continueButton()->click(); });
        app->start();
    }

    MainWindow &form() { return *app->mainWindow(); }

    /// The next guider measurement, a fifth of a second after the last.
    void nextSample()
    {
        ++n;
        clock.now += 0.2f;
        link->add(std::sin(n * 0.05) * 1.2 + std::sin(n * 1.7) * 0.3, std::cos(n * 0.03) * 0.9);
    }
};

void settle()
{
    for (int k = 0; k < 3; ++k)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installFontSubstitutes(); // the fonts the program shows
    Run run;
    run.form().startRecording();
    settle();
    for (int k = 0; k < 200; ++k) { // warm up, and a curve on both graphs
        run.nextSample();
        run.form().tick();
        settle();
    }

    if (argc > 1 && std::string(argv[1]) == "--profile") {
        // Only ticks with a new sample and their repaint, over and over, for a profiler.
        const int ticks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20000;
        for (int k = 0; k < ticks; ++k) {
            run.nextSample();
            run.form().tick();
            settle();
        }
        return 0;
    }

    std::vector<double> tick, withRepaint;
    for (int k = 0; k < TimedTicks; ++k) {
        run.nextSample();
        const double t = timed([&] { run.form().tick(); });
        const double r = timed(settle);
        tick.push_back(t);
        withRepaint.push_back(t + r);
    }
    std::printf("Tick with a new sample, real main window and both graphs (offscreen); thread CPU time, %d ticks\n",
                TimedTicks);
    std::printf("%-40s %10s %10s\n", "", "median us", "min us");
    std::printf("%-40s %10.1f %10.1f\n", "tick()", median(tick) * 1e6, minimum(tick) * 1e6);
    std::printf("%-40s %10.1f %10.1f\n", "tick() and the repaint it causes", median(withRepaint) * 1e6,
                minimum(withRepaint) * 1e6);
    // What the kernel alone takes of it: the tick makes three system calls on this thread
    // (the journal's write, the wake-up of its disk sync, Qt's wake-up for the repaint), the
    // event loop's turn that repaints four (its polls and the wake-up's read); each reading of
    // the thread's CPU time is one more.
    constexpr int Calls = 100000;
    const double call = timed([] {
                            for (int k = 0; k < Calls; ++k)
                                syscall(SYS_getppid);
                        })
                        / Calls;
    std::printf("%-40s %10.2f\n", "a bare system call, us", call * 1e6);

    // The journal's share of the tick: ticks with and without it in turn, so both see the same
    // load; CPU time of the thread and the wall clock (a write that waits for the disk).
    RecordingFiles &journal = *run.app->program().recordingFiles;
    NoJournal noJournal;
    std::vector<double> bareCpu, bareWall, journalCpu, journalWall;
    for (int k = 0; k < 2 * JournalTicks; ++k) {
        const bool withJournal = k % 2 == 1;
        run.app->engine().setJournal(withJournal ? static_cast<RecordingJournal &>(journal) : noJournal);
        run.nextSample();
        double cpu = 0;
        const double wall = wallTimed([&] { cpu = timed([&] { run.form().tick(); }); });
        (withJournal ? journalCpu : bareCpu).push_back(cpu);
        (withJournal ? journalWall : bareWall).push_back(wall);
        if (k % 50 == 49)
            settle();
    }
    run.app->engine().setJournal(journal);
    if (!journal.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(journal.problem()));
        return 1;
    }
    std::printf("\ntick() with and without the journal (a write and a flush per sample, the disk sync in\n"
                "the background), %d ticks each, in turn; journal in %s\n",
                JournalTicks, qPrintable(QDir::toNativeSeparators(journal.folder())));
    std::printf("%-40s %10s %10s %10s\n", "", "CPU us", "wall us", "slowest us");
    std::printf("%-40s %10.1f %10.1f %10.1f\n", "without the journal", median(bareCpu) * 1e6,
                median(bareWall) * 1e6, maximum(bareWall) * 1e6);
    std::printf("%-40s %10.1f %10.1f %10.1f\n", "with the journal", median(journalCpu) * 1e6,
                median(journalWall) * 1e6, maximum(journalWall) * 1e6);
    std::printf("%-40s %10.2f %10.2f\n", "ratio (medians)", median(journalCpu) / median(bareCpu),
                median(journalWall) / median(bareWall));

    // Recording at 5 Hz through the real timer, a new sample at every tick: the whole
    // process's CPU time against the wall clock, and the main thread's share (the rest is the
    // journal's disk sync).
    const int seconds = qEnvironmentVariableIntValue("VELMORA_BENCH_CPU_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("VELMORA_BENCH_CPU_SECONDS")
                            : 20;
    QTimer feeder;
    feeder.setInterval(200);
    QObject::connect(&feeder, &QTimer::timeout, [&] { run.nextSample(); });
    run.form().setPeriodMs(200);
    feeder.start();
    QElapsedTimer wall;
    const double cpuStart = processSeconds();
    const double mainStart = threadSeconds();
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = processSeconds() - cpuStart;
    const double mainCpu = threadSeconds() - mainStart;
    const double wallSeconds = wall.elapsed() / 1000.0;
    const double share = 100 * cpu / wallSeconds;
    std::printf("\nRecording at 5 Hz for %d s (a new sample every tick)\n", seconds);
    std::printf("%-40s %10s %10s %10s\n", "", "% a core", "main %", "us a tick");
    std::printf("%-40s %10.3f %10.3f %10.0f\n", "the whole process", share, 100 * mainCpu / wallSeconds,
                mainCpu / (wallSeconds * 5) * 1e6);
    std::printf("%-40s %10.1f %s\n", "goal: at most, % a core", MaxCpuShare,
                share <= MaxCpuShare ? "(met)" : "(NOT met)");
    feeder.stop();

    // Fill the table but for its last row (that one saves the recording and starts a new one).
    while (run.app->engine().sampleCount() < SampleTable::Rows - 1) {
        run.nextSample();
        run.form().tick();
        if (run.n % 100 == 0)
            settle();
    }
    run.app->windows().graphs.xGraph.get()->redrawAll(); // both graphs redrawn from the full table
    run.app->windows().graphs.yGraph.get()->redrawAll();
    settle();
    std::printf("\nMemory with a full sample table and both graphs open: %.1f MB resident (peak %.1f MB)\n",
                statusMegabytes("VmRSS:"), statusMegabytes("VmHWM:"));
    return 0;
}
