// What the journal adds to the tick: the engine's tick with a new sample, without a journal and
// with the file journal (a write and a flush into the system per sample, the disk sync in the
// background), side by side in one process. The median and the slowest of many ticks.
#include "recording_files.h"
#include "tracking_engine.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace velmora;

namespace {

constexpr int Ticks = 15000; // one whole table

/// A guider with a fresh measurement at every tick.
class EverReadyLink : public Link {
public:
    double x = 0, y = 0;
    LinkRead get(int id) override
    {
        switch (id) {
        case dispid::GuiderXError: return LinkRead::ok(x);
        case dispid::GuiderYError: return LinkRead::ok(y);
        case dispid::Temperature: return LinkRead::ok(-5.0);
        default: return LinkRead::ok(true); // both readiness flags
        }
    }
    LinkWrite set(int, const LinkValue &) override { return LinkWrite::ok(); }
    std::string describe() const override { return "bench guider"; }
};

class StepClock : public Clock {
public:
    float now = 1000;
    float seconds() override { return now; }
};

/// A view that takes the tick's effects and does nothing with them.
class NoView : public TrackingView {
public:
    void setText(Box, const std::string &) override {}
    void drawSegment(Graph, float, float, float, float, Rgb) override {}
    void drawMinuteTick(Graph, float) override {}
    void showRms(Graph, double) override {}
    void linkStatus(const std::string &) override {}
    void sampleTableFull() override {}
};

class NoSound : public SoundPlayer {
public:
    void play(const std::string &) override {}
};

/// Wall-clock seconds of each of `Ticks` ticks with a new sample.
std::vector<double> tickTimes(RecordingJournal *journal)
{
    EverReadyLink link;
    StepClock clock;
    NoSound sound;
    NoView view;
    TrackingEngine engine(link, clock, sound, view, "", "");
    if (journal)
        engine.setJournal(*journal);
    engine.open_link();
    engine.startUpInitialise();
    engine.startRecording();
    std::vector<double> times;
    times.reserve(Ticks);
    for (int n = 1; n <= Ticks; ++n) {
        clock.now += 0.2f;
        link.x = std::sin(n * 0.05) * 1.2;
        link.y = std::cos(n * 0.03) * 0.9;
        const auto start = std::chrono::steady_clock::now();
        engine.Timer1_Timer();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    engine.samplesSaved();
    engine.endRecording();
    return times;
}

double median(std::vector<double> v)
{
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double slowest(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The journal's folder: VELMORA_BENCH_FOLDER to measure a particular disk, else a temporary one.
    QTemporaryDir temporary;
    const QString folder = qEnvironmentVariableIsSet("VELMORA_BENCH_FOLDER")
                               ? qEnvironmentVariable("VELMORA_BENCH_FOLDER")
                               : temporary.path();
    RecordingFiles files(folder);

    tickTimes(nullptr); // warm up
    const std::vector<double> bare = tickTimes(nullptr);
    const std::vector<double> journalled = tickTimes(&files);
    if (!files.problem().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(files.problem()));
        return 1;
    }

    std::printf("Engine tick with a new sample, %d ticks, journal in %s\n", Ticks, qPrintable(folder));
    std::printf("%-28s %12s %12s\n", "", "median us", "slowest us");
    std::printf("%-28s %12.2f %12.1f\n", "without a journal", median(bare) * 1e6, slowest(bare) * 1e6);
    std::printf("%-28s %12.2f %12.1f\n", "with the journal", median(journalled) * 1e6, slowest(journalled) * 1e6);
    std::printf("%-28s %12.2f\n", "ratio (median)", median(journalled) / median(bare));
    return 0;
}
