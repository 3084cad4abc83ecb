#pragma once

#include <QLineF>
#include <QRectF>

#include <functional>

namespace velmora {

/// Cuts the lines of a curve into dashes whose pattern goes on from one line to the next, so a
/// curve drawn a sample at a time looks the same as one drawn at once.
class DashPattern {
public:
    /// A dash and the dash plus the gap after it, along the line, in pixels (a 3-pixel brush
    /// widens each dash by a pixel at both ends).
    static constexpr double On = 8, Period = 15;

    /// Hands each dash of the line from `from` to `to` to `dash`. Only the part near `area` is
    /// walked, so a wild value cannot make the walk long. A line that does not start where the
    /// last one ended begins the pattern afresh.
    void line(QPointF from, QPointF to, const QRectF &area, const std::function<void(QPointF, QPointF)> &dash);
    /// The next line begins the pattern afresh.
    void restart();

private:
    double m_phase = 0; ///< how far into the pattern the last line ended
    QPointF m_end;
    bool m_going = false; ///< a line was drawn since the last restart, ending at m_end
};

} // namespace velmora
