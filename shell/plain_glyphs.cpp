#include "plain_glyphs.h"

#include <QHash>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

/// `text` laid out as a readout lays it out: one line, trailing spaces kept.
QList<QGlyphRun> shaped(const QString &text, const QFont &font, qreal *width = nullptr, qreal *ascent = nullptr)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (width)
        *width = line.naturalTextWidth();
    if (ascent)
        *ascent = line.ascent();
    return layout.glyphRuns();
}

// Advances and positions are whole 64ths of a pixel, so sums of them compare exactly.
bool same(qreal a, qreal b) { return std::abs(a - b) < 1e-9; }

} // namespace

const QString &PlainGlyphs::numberCharacters()
{
    static const QString characters = QStringLiteral("0123456789.- ");
    return characters;
}

std::shared_ptr<const PlainGlyphs> PlainGlyphs::of(const QFont &font, const QString &characters)
{
    // Shared while something uses them, so nothing of a font outlives the application's
    // font engines. A font whose glyphs are not plain is asked again, and refused again.
    static QHash<QString, std::weak_ptr<const PlainGlyphs>> known;
    const QString key = font.key() + QLatin1Char('\n') + characters;
    if (std::shared_ptr<const PlainGlyphs> glyphs = known.value(key).lock())
        return glyphs;
    known.removeIf([](const auto &entry) { return entry.value().expired(); });
    std::shared_ptr<const PlainGlyphs> glyphs = make(font, characters);
    if (glyphs)
        known.insert(key, glyphs);
    return glyphs;
}

std::shared_ptr<const PlainGlyphs> PlainGlyphs::make(const QFont &font, const QString &characters)
{
    std::shared_ptr<PlainGlyphs> glyphs(new PlainGlyphs);
    QString kept;
    // Each character alone: one glyph of the font itself (a fallback font's glyph is left out).
    for (const QChar c : characters) {
        if (c.unicode() > 0xff)
            continue;
        qreal width = 0;
        qreal ascent = 0;
        const QList<QGlyphRun> runs = shaped(QString(c), font, &width, &ascent);
        if (runs.size() != 1 || runs.front().glyphIndexes().size() != 1)
            continue;
        if (kept.isEmpty()) {
            glyphs->m_rawFont = runs.front().rawFont();
            glyphs->m_ascent = ascent;
        } else if (runs.front().rawFont() != glyphs->m_rawFont || !same(ascent, glyphs->m_ascent)) {
            continue;
        }
        const uchar u = uchar(c.unicode());
        const quint32 index = runs.front().glyphIndexes().front();
        glyphs->m_inkLeft = std::min(glyphs->m_inkLeft, glyphs->m_rawFont.boundingRect(index).left());
        glyphs->m_index[u] = index;
        glyphs->m_advance[u] = width;
        glyphs->m_known[u] = true;
        kept += c;
    }
    if (kept.isEmpty())
        return nullptr;

    // Every ordered pair side by side: the same glyphs, each where the advances before it put
    // it. Kerning and ligatures are between neighbours, so any of them shows here.
    QString pairs;
    for (const QChar a : kept) {
        for (const QChar b : kept)
            pairs.append(a).append(b);
    }
    QGlyphRun expected;
    qreal expectedWidth = 0;
    qreal width = 0;
    const QList<QGlyphRun> runs = shaped(pairs, font, &width);
    if (!glyphs->layOut(pairs, expected, expectedWidth) || runs.size() != 1 || !same(width, expectedWidth)
        || runs.front().rawFont() != glyphs->m_rawFont
        || runs.front().glyphIndexes() != expected.glyphIndexes())
        return nullptr;
    const QList<QPointF> positions = runs.front().positions();
    const QList<QPointF> expectedPositions = expected.positions();
    for (qsizetype i = 0; i < positions.size(); ++i) {
        if (!same(positions[i].x(), expectedPositions[i].x()) || !same(positions[i].y(), expectedPositions[i].y()))
            return nullptr;
    }
    return glyphs;
}

bool PlainGlyphs::layOut(const QString &text, QGlyphRun &run, qreal &width) const
{
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    qreal x = 0;
    for (const QChar c : text) {
        if (c.unicode() > 0xff || !m_known[c.unicode()])
            return false;
        indexes.append(m_index[c.unicode()]);
        positions.append(QPointF(x, m_ascent));
        x += m_advance[c.unicode()];
    }
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    width = x;
    return true;
}

} // namespace velmora
