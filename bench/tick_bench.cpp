// The main window's tick with a new sample, as the real windows run it over fake services:
// the tick alone, the tick with the repaint it causes (offscreen), CPU while recording at
// 5 Hz, and memory with a full sample table and both graphs open.
#include "fakes.h"
#include "graph_window.h"
#include "form1.h"
#include "maxim_verify.h"
#include "modal_helper.h"
#include "test_fakes.h"
#include "thread_timing.h"
#include "velmora_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace velmora;
using namespace velmora::bench;
using namespace velmora::test;

namespace {

constexpr int TimedTicks = 1001;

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
        auto scripted = std::make_unique<ScriptedLink>();
        link = scripted.get();
        app = std::make_unique<VelmoraApp>(services, std::move(scripted));
        whenModal<MaxIm_Verify>([](MaxIm_Verify *prompt) { prompt->continueButton()->click(); });
        app->start();
    }

    Form1 &form() { return *app->mainWindow(); }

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
    Run run;
    run.form().Start_recording_Click();
    settle();
    for (int k = 0; k < 200; ++k) { // warm up, and a curve on both graphs
        run.nextSample();
        run.form().Timer1_Timer();
        settle();
    }

    std::vector<double> tick, withRepaint;
    for (int k = 0; k < TimedTicks; ++k) {
        run.nextSample();
        const double t = timed([&] { run.form().Timer1_Timer(); });
        const double r = timed(settle);
        tick.push_back(t);
        withRepaint.push_back(t + r);
    }
    std::printf("Form1 tick with a new sample, real main window and both graphs (offscreen); thread CPU time, %d ticks\n",
                TimedTicks);
    std::printf("%-40s %10s %10s\n", "", "median us", "min us");
    std::printf("%-40s %10.1f %10.1f\n", "Timer1_Timer", median(tick) * 1e6, minimum(tick) * 1e6);
    std::printf("%-40s %10.1f %10.1f\n", "Timer1_Timer and the repaint it causes", median(withRepaint) * 1e6,
                minimum(withRepaint) * 1e6);

    // Recording at 5 Hz through the real timer, a new sample at every tick: the whole
    // process's CPU time against the wall clock.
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
    wall.start();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double cpu = processSeconds() - cpuStart;
    std::fflush(stdout);
    feeder.stop();
    std::printf("\nRecording at 5 Hz for %d s (a new sample every tick): %.3f %% of a core\n", seconds,
                100 * cpu / (wall.elapsed() / 1000.0));

    // Fill the table up to its last row (one more sample would end the recording).
    while (run.app->engine().sampleCount() < SampleTable::Rows) {
        run.nextSample();
        run.form().Timer1_Timer();
        if (run.n % 100 == 0)
            settle();
    }
    run.app->program().form3.get()->Form_Resize(); // both graphs redrawn from the full table
    run.app->program().form4.get()->Form_Resize();
    settle();
    std::printf("\nMemory with a full sample table and both graphs open: %.1f MB resident (peak %.1f MB)\n",
                statusMegabytes("VmRSS:"), statusMegabytes("VmHWM:"));
    return 0;
}
