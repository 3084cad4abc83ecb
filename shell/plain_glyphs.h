#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>

#include <array>
#include <memory>

namespace velmora {

/// The glyphs of a font's number characters, for a font that draws each of them the same
/// whatever stands beside it (no kerning, no ligature, no fallback font). A text made only of
/// them is laid out by adding up advances, without the text shaper, and draws with the same
/// pixels as the same text laid out by QTextLayout.
class PlainGlyphs {
public:
    /// What readouts' numbers are made of: digits, minus, point, space.
    static const QString &numberCharacters();

    /// The glyphs of `characters` (Latin-1 only) in `font`, or null when shaping any ordered
    /// pair of them gives other glyphs or positions than shaping each alone. Equal fonts share
    /// one while it is in use.
    static std::shared_ptr<const PlainGlyphs> of(const QFont &font,
                                                 const QString &characters = numberCharacters());

    /// `text` as one glyph run whose baseline starts at (0, ascent()), and its width, as a
    /// single left-to-right line; false when a character of it is not one of these glyphs.
    bool layOut(const QString &text, QGlyphRun &run, qreal &width) const;
    /// The line's ascent, as QTextLine::ascent() gives it for these characters.
    qreal ascent() const { return m_ascent; }
    /// How far left of its place a glyph's ink may reach (zero or less).
    qreal inkLeft() const { return m_inkLeft; }

private:
    PlainGlyphs() = default;
    static std::shared_ptr<const PlainGlyphs> make(const QFont &font, const QString &characters);

    QRawFont m_rawFont;
    qreal m_ascent = 0;
    qreal m_inkLeft = 0;
    std::array<bool, 256> m_known{};
    std::array<quint32, 256> m_index{};
    std::array<qreal, 256> m_advance{};
};

} // namespace velmora
