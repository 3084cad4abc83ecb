// A full graph redraw with every row of the sample table filled (what a resize, a change of
// window state or Re-Draw costs at the largest recording), side by side with what a
// developer would use instead: QPainter drawLine with a 3-pixel pen, and Qt Charts. All run
// in this one process on the same data, interleaved round by round, timed in thread CPU time.
#include "graph_canvas.h"
#include "graph_figure.h"
#include "thread_timing.h"

#include <QApplication>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int Rounds = 21;
const QSize PictureSize(792, 240); // the graph window's drawing area at start-up

SampleTable &fullTable()
{
    static SampleTable table = [] {
        SampleTable t;
        for (int r = 1; r <= SampleTable::Rows; ++r) {
            t.set(r, SampleTable::XError, float(std::sin(r * 0.05) * 1.2 + std::sin(r * 1.7) * 0.4));
            t.set(r, SampleTable::YError, float(std::cos(r * 0.03) * 0.9));
            t.set(r, SampleTable::Sequence, float(1 + r / 4000));
            t.set(r, SampleTable::MinuteMark, r % 30 == 0 ? float(r / 30) : 0.0f);
        }
        return t;
    }();
    return table;
}

/// The same figure drawn with QPainter: drawLine with a 3-pixel pen per segment.
class PainterSurface : public DrawingSurface {
public:
    explicit PainterSurface(QImage &image) : m_image(image) {}
    void begin()
    {
        m_image.fill(Qt::white);
        m_painter.begin(&m_image);
    }
    void end() { m_painter.end(); }
    void setScale(const UserScale &scale) override { m_scale = scale; }
    UserScale scale() const override { return m_scale; }
    void line(float x1, float y1, float x2, float y2, Rgb colour) override
    {
        m_painter.setPen(QPen(QColor(colour.r, colour.g, colour.b), 3));
        m_painter.drawLine(at(x1, y1), at(x2, y2));
    }
    void text(float x, float y, const std::string &text) override
    {
        m_painter.setPen(Qt::black);
        m_painter.drawText(at(x, y) + QPointF(0, 12), QString::fromStdString(text));
    }

private:
    QPointF at(float x, float y) const
    {
        return {(x - m_scale.left) * m_image.width() / m_scale.width, (y - m_scale.top) * m_image.height() / m_scale.height};
    }
    QImage &m_image;
    QPainter m_painter;
    UserScale m_scale;
};

/// A Qt Charts line chart of the same column, at the same size and scale.
struct ChartsPlot {
    QGraphicsScene scene;
    QChart *chart = new QChart;
    QLineSeries *series = new QLineSeries;
    QList<QPointF> points;
    QImage image{PictureSize, QImage::Format_RGB32};

    ChartsPlot(const SampleTable &table, const GraphScale &settings)
    {
        for (int k = 1; k < SampleTable::Rows; ++k)
            points.append(QPointF(k - 1, table.at(k, SampleTable::XError)));
        series->setPen(QPen(QColor(100, 0, 100), 3));
        series->replace(points);
        chart->addSeries(series);
        auto *x = new QValueAxis, *y = new QValueAxis;
        x->setRange(settings.start, settings.width);
        y->setRange(-settings.height, settings.height);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
        chart->legend()->hide();
        chart->setGeometry(QRectF(QPointF(0, 0), PictureSize));
        scene.addItem(chart);
        scene.setSceneRect(chart->geometry());
        render(); // the first rendering lays the chart out
    }
    void render()
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), PictureSize), scene.sceneRect());
    }
    void replaceAndRender()
    {
        series->replace(points);
        render();
    }
};

void velmoraRedraw(GraphCanvas &canvas, const GraphScale &settings, int sampleCount)
{
    canvas.clear();
    canvas.setScale(setUpScale(settings));
    drawGraphFrame(canvas, settings.width);
    drawStoredRows(canvas, fullTable(), Graph::X, settings.start, sampleCount);
    (void)canvas.image();
}

struct Contender {
    std::string name;
    std::function<void()> draw;
    std::vector<double> seconds;
};

/// Runs every contender once a round, in turn, and keeps each one's times.
void race(std::vector<Contender> &contenders)
{
    for (Contender &c : contenders)
        c.draw(); // warm up: fonts, caches, first layout
    for (int round = 0; round < Rounds; ++round)
        for (Contender &c : contenders)
            c.seconds.push_back(timed(c.draw));
}

void sideBySide()
{
    const GraphScale wholeTable{15000, 2, 1};
    GraphCanvas canvas(Qt::white, Qt::black, QFont());
    canvas.resize(PictureSize);
    QImage painted(PictureSize, QImage::Format_RGB32);
    PainterSurface painter(painted);
    ChartsPlot charts(fullTable(), wholeTable);

    std::vector<Contender> contenders{
        {"Velmora canvas (drawStoredRows)", [&] { velmoraRedraw(canvas, wholeTable, SampleTable::Rows); }, {}},
        {"QPainter drawLine, 3-pixel pen",
         [&] {
             painter.begin();
             painter.setScale(setUpScale(wholeTable));
             drawGraphFrame(painter, wholeTable.width);
             drawStoredRows(painter, fullTable(), Graph::X, wholeTable.start, SampleTable::Rows);
             painter.end();
         },
         {}},
        {"Qt Charts, series rendered", [&] { charts.render(); }, {}},
        {"Qt Charts, data replaced and rendered", [&] { charts.replaceAndRender(); }, {}},
    };
    race(contenders);

    const double ours = median(contenders[0].seconds);
    std::printf("Full redraw, 15000 samples on screen, %dx%d pixels, 3-pixel lines; thread CPU time, %d rounds\n",
                PictureSize.width(), PictureSize.height(), Rounds);
    std::printf("%-40s %10s %10s %12s\n", "", "median ms", "min ms", "x Velmora");
    for (const Contender &c : contenders)
        std::printf("%-40s %10.3f %10.3f %12.1f\n", c.name.c_str(), median(c.seconds) * 1e3, minimum(c.seconds) * 1e3,
                    median(c.seconds) / ours);
}

/// The redraw's cost against the samples on screen, and against samples off screen.
void growth()
{
    GraphCanvas canvas(Qt::white, Qt::black, QFont());
    canvas.resize(PictureSize);
    struct Case {
        std::string name;
        GraphScale settings;
        int sampleCount;
        int onScreen;
    };
    std::vector<Case> cases{
        {"1000 rows, all on screen", {1000, 2, 1}, 1000, 1000},
        {"2000 rows, all on screen", {2000, 2, 1}, 2000, 2000},
        {"4000 rows, all on screen", {4000, 2, 1}, 4000, 4000},
        {"8000 rows, all on screen", {8000, 2, 1}, 8000, 8000},
        {"15000 rows, all on screen", {15000, 2, 1}, 15000, 15000},
        {"15000 rows, start-up scale (300 on screen)", {}, 15000, 300},
        {"15000 rows, the last 300 on screen", {15000, 2, 14700}, 15000, 300},
    };
    std::vector<Contender> contenders;
    for (const Case &c : cases)
        contenders.push_back({c.name, [&canvas, c] { velmoraRedraw(canvas, c.settings, c.sampleCount); }, {}});
    race(contenders);
    std::printf("\nVelmora redraw against the samples on screen\n");
    std::printf("%-44s %10s %16s\n", "", "median us", "ns per sample");
    for (size_t k = 0; k < cases.size(); ++k) {
        const double m = median(contenders[k].seconds);
        std::printf("%-44s %10.1f %16.1f\n", cases[k].name.c_str(), m * 1e6, m * 1e9 / cases[k].onScreen);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Text needs fonts, the chart needs widgets; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--profile") {
        // Only Velmora's full redraw, over and over, for a profiler to look at.
        const int redraws = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
        GraphCanvas canvas(Qt::white, Qt::black, QFont());
        canvas.resize(PictureSize);
        for (int k = 0; k < redraws; ++k)
            velmoraRedraw(canvas, {15000, 2, 1}, SampleTable::Rows);
        return 0;
    }
    sideBySide();
    growth();
    return 0;
}
