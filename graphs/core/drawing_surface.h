#pragma once

#include "tracking_view.h"

#include <array>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace velmora {

/// A user coordinate scale: the left and top edges and the extent. A negative height makes
/// ordinates grow upwards.
struct UserScale {
    float left = 0, top = 0, width = 1, height = 1;
    bool operator==(const UserScale &) const = default;
};

/// One drawing operation, in user coordinates, as it reached a surface.
struct DrawOp {
    enum class Kind { Line, Text };
    Kind kind = Kind::Line;
    float x1 = 0, y1 = 0; ///< a line's first end, or a text's top-left corner
    float x2 = 0, y2 = 0; ///< a line's second end
    Rgb colour;           ///< a line's colour
    std::string text;     ///< a text's characters

    static DrawOp line(float x1, float y1, float x2, float y2, Rgb colour)
    {
        return {Kind::Line, x1, y1, x2, y2, colour, {}};
    }
    static DrawOp label(float x, float y, std::string text) { return {Kind::Text, x, y, 0, 0, {}, std::move(text)}; }

    bool operator==(const DrawOp &) const = default;
};

/// Consecutive points of a curve, one per whole abscissa and per row of a table: point n
/// lies at abscissa `firstAbscissa + n`, its ordinate in `rows[n][column]`.
struct CurvePoints {
    int firstAbscissa = 0;
    std::span<const std::array<float, 4>> rows;
    int column = 0;

    int count() const { return int(rows.size()); }
    float x(int n) const { return float(firstAbscissa + n); }
    float y(int n) const { return rows[std::size_t(n)][std::size_t(column)]; }
};

/// Where a graph is drawn, in user coordinates.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    virtual void setScale(const UserScale &scale) = 0;
    virtual UserScale scale() const = 0;
    /// A solid line 3 pixels wide.
    virtual void line(float x1, float y1, float x2, float y2, Rgb colour) = 0;
    /// The lines from each point of the curve to the next, in order, in one colour; a
    /// surface may draw them at once, but what it draws is what those lines draw.
    virtual void curve(const CurvePoints &points, Rgb colour)
    {
        for (int n = 0; n + 1 < points.count(); ++n)
            line(points.x(n), points.y(n), points.x(n + 1), points.y(n + 1), colour);
    }
    /// A text with its top-left corner at the point, in the surface's font and text colour.
    virtual void text(float x, float y, const std::string &text) = 0;
    /// Lines starting right of this abscissa leave nothing on the surface, so a replay may
    /// stop there; a surface that keeps every operation never says so.
    virtual double lastVisibleAbscissa() const { return std::numeric_limits<double>::infinity(); }
};

/// A surface that only keeps what was drawn on it.
class RecordingSurface : public DrawingSurface {
public:
    std::vector<DrawOp> ops;

    void setScale(const UserScale &scale) override { m_scale = scale; }
    UserScale scale() const override { return m_scale; }
    void line(float x1, float y1, float x2, float y2, Rgb colour) override
    {
        ops.push_back(DrawOp::line(x1, y1, x2, y2, colour));
    }
    void text(float x, float y, const std::string &text) override { ops.push_back(DrawOp::label(x, y, text)); }

private:
    UserScale m_scale;
};

} // namespace velmora
