// Records a few minutes of simulated guiding with a fast clock, shows both error graph
// windows, resizes the X window and minimizes and restores the Y window (each a full
// redraw), records a little more, and saves a picture of each window with its frame:
// <folder>/graph-x.png and <folder>/graph-y.png. Run it on a display with a window
// manager so the captions show (scripts/screenshots-graphs.sh).
#include "graph_window.h"
#include "graph_windows.h"
#include "graphs_view.h"
#include "setup_dialog_api.h"
#include "simulated_guider.h"
#include "twips.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>

#include <cstdio>

using namespace velmora;

namespace {

/// A clock the tool moves: one guide cycle per tick, so minutes pass in a moment.
struct FastClock : Clock {
    float now = 20 * 3600;
    float seconds() override { return now; }
    double steadySeconds() override { return now; }
};

struct Silence : SoundPlayer {
    void play(const std::string &) override {}
};

void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

int curveSegments(GraphWindow &window)
{
    int n = 0;
    for (const DrawOp &op : window.canvas().ops())
        n += op.kind == DrawOp::Kind::Line && op.colour != Rgb{200, 200, 200} && op.colour != Rgb{255, 0, 128};
    return n;
}

bool save(GraphWindow &window, const QString &path)
{
    const QRect frame = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    return shot.save(path);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    installFontSubstitutes();

    FastClock clock;
    Silence silence;
    QtMessageBox messageBox;
    QtFileSaveDialog saveDialog;
    Services services{messageBox, saveDialog, silence, clock, besideProgram(QDir::tempPath())};
    SimulatedGuider guider({2.0, 11}, [&clock] { return double(clock.now); });
    GraphsView view;
    TrackingEngine engine(guider, clock, silence, view, "", "");
    Program program(engine, services, guider);
    SetupWindows setup(program);
    GraphWindows windows(program, setup);
    view.windows = &windows;
    engine.openLink();
    engine.startUpInitialise();

    engine.startRecording();
    openGraphsForRecording(windows);
    settle(500);

    auto ticks = [&](int count) {
        for (int k = 0; k < count; ++k) {
            clock.now += 2;
            // Two pauses in guiding: the second and third sequences.
            if (engine.sampleCount() == 90 || engine.sampleCount() == 150)
                clock.now += 8;
            engine.tick();
            QApplication::processEvents();
        }
    };
    ticks(180);
    GraphWindow &x = *windows.xGraph.get();
    GraphWindow &y = *windows.yGraph.get();
    std::printf("after %d samples: X %d segments, Y %d segments (one per measurement)\n", engine.sampleCount(),
                curveSegments(x), curveSegments(y));

    x.resize(twipsToPixels(14000), twipsToPixels(3300)); // wider, lower: clear of the Y window
    settle(300);
    y.showMinimized();
    settle(300);
    y.showNormal();
    settle(300);
    std::printf("redrawn: X %d segments, Y %d segments (rows from the start to the last but one)\n", curveSegments(x), curveSegments(y));

    ticks(40);
    std::printf("after %d samples: X %d segments, Y %d segments\n", engine.sampleCount(), curveSegments(x), curveSegments(y));
    settle(800);

    const QDir out(QString::fromLocal8Bit(argv[1]));
    const bool ok = save(x, out.filePath("graph-x.png")) && save(y, out.filePath("graph-y.png"));
    if (!ok)
        std::fprintf(stderr, "could not write the pictures into %s\n", argv[1]);
    windows.destroyAll();
    setup.dialog.destroy();
    return ok ? 0 : 1;
}
