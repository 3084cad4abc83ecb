#include "glyph_stamps.h"

#include <QPainter>

#include <cmath>

namespace velmora {

namespace {

// Room around a glyph's drawing for antialiasing and a bounding box that rounds short.
constexpr int Margin = 4;

/// `value` in 64ths of a pixel, when it is a whole number of them.
bool in64ths(qreal value, qint64 &result)
{
    const qreal scaled = value * 64;
    result = qint64(std::floor(scaled));
    return scaled == qreal(result);
}

qint64 floorDiv64(qint64 value) { return value >= 0 ? value / 64 : -((-value + 63) / 64); }

/// Each byte of `x` times `a` / 255, rounded as the raster engine rounds it.
constexpr quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

/// A glyph's pixel of `coverage` (1 to 255) in the premultiplied colour `ink` over `under`, as
/// the raster engine blends a greyscale glyph without gamma correction.
constexpr QRgb blended(QRgb under, QRgb ink, int coverage)
{
    const quint32 s = coverage == 255 ? ink : byteMul(ink, quint32(coverage));
    return s >= 0xff000000 ? s : s + byteMul(under, qAlpha(~s));
}

/// `ink` drawn with the glyph at `place` over `background`.
QImage drawnGlyph(const QGlyphRun &glyph, QPointF place, QSize size, QRgb ink, QRgb background)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setPen(QColor::fromRgba(ink));
    painter.drawGlyphRun(place, glyph);
    return image;
}

} // namespace

std::shared_ptr<GlyphStamps> GlyphStamps::of(const QRawFont &font, QRgb ink, QRgb background)
{
    // Few are ever in use (a font or two, by day and at night): a list does.
    static std::vector<std::weak_ptr<GlyphStamps>> known;
    std::erase_if(known, [](const std::weak_ptr<GlyphStamps> &entry) { return entry.expired(); });
    for (const std::weak_ptr<GlyphStamps> &entry : known) {
        std::shared_ptr<GlyphStamps> stamps = entry.lock();
        if (stamps->drawsLike(font, ink, background))
            return stamps;
    }
    std::shared_ptr<GlyphStamps> stamps(new GlyphStamps(font, ink, background));
    known.push_back(stamps);
    return stamps;
}

GlyphStamps::GlyphStamps(const QRawFont &font, QRgb ink, QRgb background)
    : m_font(font), m_inkColour(ink), m_ink(qPremultiply(ink)), m_background(background)
{
}

const GlyphStamps::Stamp &GlyphStamps::stamp(quint32 glyph, int x64, int y64)
{
    // Keys are never 0: that marks a free slot.
    const quint64 key = (quint64(glyph) << 12 | quint64(x64) << 6 | quint64(y64)) + 1;
    if (m_slots.empty())
        m_slots.resize(64);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = std::size_t(key * 0x9e3779b97f4a7c15ull >> 40) & mask;; slot = (slot + 1) & mask) {
        if (m_slots[slot].first == key)
            return m_stamps[m_slots[slot].second];
        if (m_slots[slot].first == 0)
            break;
    }
    m_stamps.push_back(drawStamp(glyph, x64, y64));
    if (4 * m_stamps.size() > m_slots.size()) {
        // Twice the slots, everything in its new place.
        std::vector<std::pair<quint64, std::size_t>> old(2 * m_slots.size());
        old.swap(m_slots);
        for (const auto &entry : old)
            if (entry.first != 0)
                place(entry.first, entry.second);
    }
    place(key, m_stamps.size() - 1);
    return m_stamps.back();
}

void GlyphStamps::place(quint64 key, std::size_t index)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = std::size_t(key * 0x9e3779b97f4a7c15ull >> 40) & mask;
    while (m_slots[slot].first != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = {key, index};
}

GlyphStamps::Stamp GlyphStamps::drawStamp(quint32 glyph, int x64, int y64) const
{
    // The glyph drawn by the painter itself at the same place within a pixel: in its colour
    // on the background, and white on black, which gives each pixel's coverage. A third
    // drawing on another colour checks that the painter blends as `blended` says, so that
    // where another glyph's ink lies already the blend can be worked out.
    const QRectF bounds = m_font.boundingRect(glyph);
    const QPoint pixel(Margin - int(std::floor(bounds.left())), Margin - int(std::floor(bounds.top())));
    const QSize size(int(std::ceil(bounds.width())) + 2 * Margin + 1, int(std::ceil(bounds.height())) + 2 * Margin + 1);
    QGlyphRun one;
    one.setRawFont(m_font);
    one.setGlyphIndexes({glyph});
    one.setPositions({QPointF(0, 0)});
    const QPointF place(pixel.x() + x64 / 64.0, pixel.y() + y64 / 64.0);
    const QRgb ink = m_inkColour;
    const QRgb other = qRgb(0x80, 0x80, 0x80) ^ (m_background & 0xffffff);
    const QImage coloured = drawnGlyph(one, place, size, ink, m_background);
    const QImage coverage = drawnGlyph(one, place, size, qRgb(255, 255, 255), qRgb(0, 0, 0));
    const QImage check = drawnGlyph(one, place, size, ink, other);

    // Where it reaches, and the box of that, from the pixel its place falls in.
    const auto reaches = [&](int x, int y) {
        return (coverage.pixel(x, y) & 0xffffff) != 0 || coloured.pixel(x, y) != m_background
               || check.pixel(x, y) != other;
    };
    QRect reached;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (reaches(x, y))
                reached |= QRect(x, y, 1, 1);
    Stamp stamp;
    stamp.whole = reached.isEmpty() || QRect(QPoint(1, 1), size - QSize(2, 2)).contains(reached);
    stamp.left = reached.left() - pixel.x();
    stamp.top = reached.top() - pixel.y();
    stamp.width = reached.width();
    stamp.height = reached.height();
    for (int y = reached.top(); y <= reached.bottom(); ++y) {
        for (int x = reached.left(); x <= reached.right(); ++x) {
            const QRgb covered = coverage.pixel(x, y);
            const QRgb colour = coloured.pixel(x, y);
            const int c = qBlue(covered);
            if (reaches(x, y)
                && (c == 0 || qRed(covered) != c || qGreen(covered) != c || blended(m_background, m_ink, c) != colour
                    || blended(other, m_ink, c) != check.pixel(x, y)))
                stamp.blendKnown = false;
            stamp.colour.push_back(reaches(x, y) ? colour | 0xff000000 : 0);
            stamp.coverage.push_back(quint8(c));
        }
    }
    return stamp;
}

bool GlyphStamps::draw(QImage &canvas, QPointF origin, const QGlyphRun &run, QRect columns)
{
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    const QRect area = QRect(columns.left(), 0, columns.width(), canvas.height()) & canvas.rect();
    uchar *const bits = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    const QRgb background = m_background;
    const QRgb ink = m_ink;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        qint64 x64 = 0;
        qint64 y64 = 0;
        if (!in64ths(origin.x() + positions[i].x(), x64) || !in64ths(origin.y() + positions[i].y(), y64))
            return false;
        const qint64 left = floorDiv64(x64);
        const qint64 top = floorDiv64(y64);
        const Stamp &s = stamp(glyphs[i], int(x64 - left * 64), int(y64 - top * 64));
        if (!s.whole)
            return false;
        if (left < -0x10000 || left > 0x10000 || top < -0x10000 || top > 0x10000)
            continue; // far outside
        const QRect box(int(left) + s.left, int(top) + s.top, s.width, s.height);
        const QRect drawn = box & area;
        for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
            const qsizetype row = qsizetype(y - box.top()) * s.width - box.left();
            QRgb *pixel = reinterpret_cast<QRgb *>(bits + y * stride) + drawn.left();
            QRgb *const end = pixel + drawn.width();
            const QRgb *colour = s.colour.data() + row + drawn.left();
            for (; pixel != end; ++pixel, ++colour) {
                if (!*colour)
                    continue;
                if (*pixel == background) {
                    *pixel = *colour;
                } else if (s.blendKnown) { // another glyph's ink, or the panel's other colour
                    *pixel = blended(*pixel, ink, s.coverage[std::size_t(colour - s.colour.data())]);
                } else {
                    return false;
                }
            }
        }
    }
    return true;
}

} // namespace velmora
