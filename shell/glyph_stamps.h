#pragma once

#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QRgb>

#include <memory>
#include <utility>
#include <vector>

namespace velmora {

/// The pixels a glyph changes when drawn in one colour on one plain background, one stamp per
/// place within a pixel (in 64ths, as the painter places glyphs). A text then draws by copying
/// those pixels where its glyphs' ink falls on the background, and by blending them as the
/// painter does where it falls on something else (a neighbour's ink): the painter's own
/// pixels, without its machinery.
class GlyphStamps {
public:
    /// The stamps of `font` in `ink` on `background`; equal ones are shared while in use.
    static std::shared_ptr<GlyphStamps> of(const QRawFont &font, QRgb ink, QRgb background);

    /// Whether these are the stamps of `font` in `ink` on `background`.
    bool drawsLike(const QRawFont &font, QRgb ink, QRgb background) const
    {
        return m_inkColour == ink && m_background == background && m_font == font;
    }

    /// Draws `run` with its origin at `origin` onto the pixels of `columns` of `canvas` (opaque,
    /// 32 bits a pixel, mostly the background; the rest is left as it is); false, with the
    /// canvas half drawn, when a glyph is not at a whole 64th of a pixel or ink falls on
    /// another colour where the painter's blend is not known (gamma-corrected or subpixel
    /// antialiasing).
    bool draw(QImage &canvas, QPointF origin, const QGlyphRun &run, QRect columns);

private:
    GlyphStamps(const QRawFont &font, QRgb ink, QRgb background);

    /// The box of pixels a glyph reaches, from the pixel its place falls in.
    struct Stamp {
        int left = 0, top = 0, width = 0, height = 0;
        /// By pixel of the box, row by row: its colour on the background, or 0 (no alpha,
        /// while a drawn pixel is opaque) where the glyph does not reach.
        std::vector<QRgb> colour;
        std::vector<quint8> coverage;
        bool whole = true; ///< false when the glyph reached the edge of its drawing
        bool blendKnown = true; ///< the painter blended it as a greyscale glyph without gamma
    };
    const Stamp &stamp(quint32 glyph, int x64, int y64);
    void place(quint64 key, std::size_t index);
    Stamp drawStamp(quint32 glyph, int x64, int y64) const;

    QRawFont m_font;
    QRgb m_inkColour;
    QRgb m_ink; ///< premultiplied, as the painter blends it
    QRgb m_background;
    std::vector<Stamp> m_stamps;
    /// Where each glyph's stamp at each place is in m_stamps: open addressing, a key and its
    /// index a slot, a quarter full at most (a look-up is a multiplication and a compare or two).
    std::vector<std::pair<quint64, std::size_t>> m_slots;
};

} // namespace velmora
