#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace velmora {

/// The glyphs of a font's number characters, for a font that draws each of them as one glyph
/// of its own and moves from one to the next by a step that depends on those two alone (its
/// advance, with any kerning of the pair; no ligature, no fallback font, nothing that looks
/// further). A text made only of them is laid out by adding up those steps, without the text
/// shaper, and draws with the same pixels as the same text laid out by QTextLayout.
class PlainGlyphs {
public:
    /// What readouts' numbers are made of: digits, minus, point, space.
    static const QString &numberCharacters();

    /// The glyphs of `characters` (Latin-1 only) in `font`, or null when shaping them in every
    /// ordered pair shows glyphs or steps that the pairs alone do not explain. Equal fonts
    /// share one while it is in use.
    static std::shared_ptr<const PlainGlyphs> of(const QFont &font,
                                                 const QString &characters = numberCharacters());

    /// `text` as one glyph run whose baseline starts at (0, ascent()), and the position of its
    /// end (where a text cursor after it goes), as a single left-to-right line; false when a
    /// character of it is not one of these glyphs.
    bool layOut(const QString &text, QGlyphRun &run, qreal &end) const;
    /// Where the glyph of `text[index]` goes (or, at the end, where a text cursor after the
    /// text goes) and where the text ends, as layOut() places them, without making the run;
    /// false when a character of `text` is not one of these glyphs.
    bool measure(QStringView text, qsizetype index, qreal &place, qreal &end) const;
    /// The line's ascent, as QTextLine::ascent() gives it for these characters.
    qreal ascent() const { return m_ascent; }
    /// How far left of its place a glyph's ink may reach (zero or less).
    qreal inkLeft() const { return m_inkLeft; }
    /// How far a line's natural width may reach past the end of its last glyph (the ink of a
    /// glyph that overhangs its advance).
    qreal overhang() const { return m_overhang; }

private:
    PlainGlyphs() = default;
    static std::shared_ptr<const PlainGlyphs> make(const QFont &font, const QString &characters);
    qreal step(int from, int to) const { return m_steps[std::size_t(from * m_count + to)]; }
    /// Calls `visit(index, slot, place)` for each character of `text` in turn, adding up the
    /// steps, and gives where the text ends; false at the first character not known.
    template <typename Visit> bool walk(QStringView text, qreal &end, Visit visit) const
    {
        qreal x = 0;
        int previous = -1;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            const int slot = c > 0xff ? -1 : m_slot[c];
            if (slot < 0)
                return false;
            if (previous >= 0)
                x += step(previous, slot);
            visit(i, slot, x);
            previous = slot;
        }
        end = previous >= 0 ? x + m_advance[std::size_t(previous)] : 0;
        return true;
    }

    QRawFont m_rawFont;
    qreal m_ascent = 0;
    qreal m_inkLeft = 0;
    qreal m_overhang = 0;
    int m_count = 0;
    std::array<int, 256> m_slot; ///< a character's place in the tables, or -1
    std::vector<quint32> m_index; ///< by slot
    std::vector<qreal> m_advance; ///< by slot: the advance of a glyph that ends a text
    std::vector<qreal> m_steps; ///< by pair of slots: from one glyph's place to the next one's
};

} // namespace velmora
