#include "report_pictures.h"

#include "atomic_file.h"
#include "graph_figure.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// A graph window's drawing area when created: 11880 by 3600 twips, 15 twips a pixel.
constexpr int PictureWidth = 11880 / 15;
constexpr int PictureHeight = 3600 / 15;

} // namespace

double pictureHeight(double maxAbs)
{
    const double wanted = std::isfinite(maxAbs) && maxAbs > 0 ? maxAbs * 1.02 : 1;
    double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (;; decade *= 10)
        for (double m : {1.0, 2.0, 4.0, 10.0})
            if (m * decade >= wanted)
                return m * decade;
}

struct ReportPictures::Picture {
    Graph graph;
    GraphCanvas canvas{graphBackgroundColour(), graphTextColour(), QGuiApplication::font()};
    UserScale scale;

    Picture(Graph g, int samples, double maxAbs) : graph(g)
    {
        canvas.resize(QSize(PictureWidth, PictureHeight));
        // The whole recording from its first sample (abscissa 0) to its last.
        scale = setUpScale(GraphScale{double(std::max(samples - 1, 1)), pictureHeight(maxAbs), 0});
        canvas.setScale(scale);
        drawGraphFrame(canvas, scale.width);
    }
};

ReportPictures::ReportPictures(int samples, double maxAbsX, double maxAbsY, bool arcseconds)
    : m_x(std::make_unique<Picture>(Graph::X, samples, maxAbsX)),
      m_y(std::make_unique<Picture>(Graph::Y, samples, maxAbsY)), m_arcseconds(arcseconds)
{
}

ReportPictures::~ReportPictures() = default;

void ReportPictures::drawTable(const SampleTable &source, int rows, int firstSample)
{
    if (rows < 1)
        return;
    // Sequences are numbered afresh in every table's recording: number them on, so the
    // colours follow the whole night's sequences.
    SampleTable table = source;
    const int offset = m_anyTable ? m_sequenceOffset + m_lastSequence - 1 : 0;
    for (int row = 1; row <= rows; ++row)
        table.set(row, SampleTable::Sequence, table.at(row, SampleTable::Sequence) + float(offset));

    for (Picture *p : {m_x.get(), m_y.get()}) {
        const int column = p->graph == Graph::X ? SampleTable::XError : SampleTable::YError;
        if (m_anyTable) {
            // The segment into this table's first row, drawn as a redraw draws every other.
            const float last = p->graph == Graph::X ? m_lastX : m_lastY;
            p->canvas.line(float(firstSample - 2), last, float(firstSample - 1), table.at(1, column),
                           sequenceColour(m_sequenceOffset + m_lastSequence));
        }
        UserScale shifted = p->scale;
        shifted.left -= float(firstSample - 1);
        p->canvas.setScale(shifted);
        drawStoredRows(p->canvas, table, p->graph, 1, rows);
        p->canvas.setScale(p->scale);
    }
    m_sequenceOffset = offset;
    m_lastSequence = int(source.at(rows, SampleTable::Sequence));
    m_lastX = table.at(rows, SampleTable::XError);
    m_lastY = table.at(rows, SampleTable::YError);
    m_anyTable = true;
}

bool ReportPictures::save(const std::string &dir, double xRms, double yRms, std::string &error)
{
    const QDir folder(QString::fromStdString(dir));
    if (!QDir().mkpath(folder.path())) {
        error = "Cannot create the folder " + dir;
        return false;
    }
    for (const auto &[picture, rms, name] : {std::tuple{m_x.get(), xRms, "x.png"}, std::tuple{m_y.get(), yRms, "y.png"}}) {
        // The caption the window's title bar would show, above the drawing.
        std::string base = baseCaption(picture->graph, m_arcseconds);
        base.replace(0, 1, picture->graph == Graph::X ? m_xName : m_yName);
        const QString caption = QString::fromStdString(rmsCaption(base, rms));
        const QFont font = QGuiApplication::font();
        const int band = QFontMetrics(font).height() + 8;
        const QImage &drawing = picture->canvas.image();
        QImage image(drawing.width(), drawing.height() + band, QImage::Format_RGB32);
        image.fill(QGuiApplication::palette().color(QPalette::Window));
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(QGuiApplication::palette().color(QPalette::WindowText));
        painter.drawText(QRect(8, 0, image.width() - 16, band), Qt::AlignVCenter | Qt::AlignLeft, caption);
        painter.drawImage(0, band, drawing);
        painter.end();

        // Encoded first, then written whole or not at all: a full disk shows only when the
        // file is flushed, which QImage::save never checks.
        const QString path = folder.filePath(QString::fromLatin1(name));
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
            error = "Cannot make the picture " + path.toStdString();
            return false;
        }
        if (const QString why = writeFileAtomically(path, png); !why.isEmpty()) {
            error = "Cannot write " + path.toStdString() + ": " + why.toStdString();
            return false;
        }
    }
    return true;
}

void ReportPictures::nameAxes(std::string x, std::string y)
{
    m_xName = std::move(x);
    m_yName = std::move(y);
}

const std::vector<DrawOp> &ReportPictures::ops(Graph graph) const
{
    return (graph == Graph::X ? m_x : m_y)->canvas.ops();
}

UserScale ReportPictures::scale(Graph graph) const { return (graph == Graph::X ? m_x : m_y)->scale; }

} // namespace velmora
