#include "plain_glyphs.h"

#include <QHash>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

struct Shaped {
    QList<QGlyphRun> runs;
    qreal width = 0; ///< the line's natural width
    qreal end = 0; ///< where a text cursor after the text goes
    qreal ascent = 0;
};

/// `text` laid out as a readout lays it out: one line, trailing spaces kept.
Shaped shaped(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return {layout.glyphRuns(), line.naturalTextWidth(), line.cursorToX(int(text.size())), line.ascent()};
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
    glyphs->m_slot.fill(-1);
    QString kept;
    // Each character alone: one glyph of the font itself (a fallback font's glyph is left out).
    for (const QChar c : characters) {
        if (c.unicode() > 0xff || glyphs->m_slot[c.unicode()] >= 0)
            continue;
        const Shaped alone = shaped(QString(c), font);
        if (alone.runs.size() != 1 || alone.runs.front().glyphIndexes().size() != 1)
            continue;
        if (kept.isEmpty()) {
            glyphs->m_rawFont = alone.runs.front().rawFont();
            glyphs->m_ascent = alone.ascent;
        } else if (alone.runs.front().rawFont() != glyphs->m_rawFont || !same(alone.ascent, glyphs->m_ascent)) {
            continue;
        }
        const quint32 index = alone.runs.front().glyphIndexes().front();
        glyphs->m_inkLeft = std::min(glyphs->m_inkLeft, glyphs->m_rawFont.boundingRect(index).left());
        glyphs->m_overhang = std::max(glyphs->m_overhang, alone.width - alone.end);
        glyphs->m_slot[c.unicode()] = int(kept.size());
        glyphs->m_index.push_back(index);
        glyphs->m_advance.push_back(alone.end);
        kept += c;
    }
    if (kept.isEmpty())
        return nullptr;
    const int n = int(kept.size());
    glyphs->m_count = n;

    // Every ordered pair side by side, each at least once: the same glyphs, and from each glyph
    // to the next the same step wherever the pair stands. Kerning and ligatures are between
    // neighbours, so any of them shows here; a step that differs by context refuses the font.
    QString pairs;
    for (const QChar a : kept) {
        for (const QChar b : kept)
            pairs.append(a).append(b);
    }
    const Shaped all = shaped(pairs, font);
    if (all.runs.size() != 1 || all.runs.front().rawFont() != glyphs->m_rawFont)
        return nullptr;
    const QList<quint32> indexes = all.runs.front().glyphIndexes();
    const QList<QPointF> positions = all.runs.front().positions();
    if (indexes.size() != pairs.size() || positions.size() != pairs.size())
        return nullptr;
    glyphs->m_steps.assign(std::size_t(n * n), std::nan(""));
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const int slot = glyphs->m_slot[pairs[i].unicode()];
        if (indexes[i] != glyphs->m_index[std::size_t(slot)] || !same(positions[i].y(), glyphs->m_ascent))
            return nullptr;
        if (i == 0)
            continue;
        qreal &step = glyphs->m_steps[std::size_t(glyphs->m_slot[pairs[i - 1].unicode()] * n + slot)];
        const qreal measured = positions[i].x() - positions[i - 1].x();
        if (!std::isnan(step) && !same(step, measured))
            return nullptr;
        step = measured;
    }
    const qreal lastAdvance = glyphs->m_advance[std::size_t(glyphs->m_slot[pairs.back().unicode()])];
    if (!same(positions.front().x(), 0) || !same(all.end, positions.back().x() + lastAdvance))
        return nullptr;
    return glyphs;
}

bool PlainGlyphs::measure(QStringView text, qsizetype index, qreal &place, qreal &end) const
{
    place = 0;
    if (!walk(text, end, [&](qsizetype i, int, qreal x) {
            if (i == index)
                place = x;
        }))
        return false;
    if (index >= text.size())
        place = end;
    return true;
}

bool PlainGlyphs::layOut(const QString &text, QGlyphRun &run, qreal &end) const
{
    QList<quint32> indexes;
    QList<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    if (!walk(text, end, [&](qsizetype, int slot, qreal x) {
            indexes.append(m_index[std::size_t(slot)]);
            positions.append(QPointF(x, m_ascent));
        }))
        return false;
    run.setRawFont(m_rawFont);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    return true;
}

} // namespace velmora
