/*
 * Cuts lines into dashes and hands each dash to a callback. Only the part of a line inside the
 * area is walked, but the phase carried to the next line counts the full length. Lines must
 * therefore arrive in order, each starting where the last ended.
 */
#include "dash_pattern.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

/// The part of a line inside a rectangle, as fractions of its length (first > second when
/// it misses the rectangle).
std::pair<double, double> insideRect(const QLineF &line, const QRectF &rect)
{
    double first = 0, second = 1;
    const auto clip = [&](double towards, double room) {
        if (towards == 0)
            return room >= 0;
        const double t = room / towards;
        // Heading inwards across an edge moves the start later; heading outwards moves the end
        // earlier.
        if (towards < 0)
            first = std::max(first, t);
        else
            second = std::min(second, t);
        return true;
    };
    const double dx = line.dx(), dy = line.dy();
    if (!clip(-dx, line.x1() - rect.left()) || !clip(dx, rect.right() - line.x1()) || !clip(-dy, line.y1() - rect.top())
        || !clip(dy, rect.bottom() - line.y1()))
        return {1, 0};
    return {first, second};
}

} // namespace

void DashPattern::line(QPointF from, QPointF to, const QRectF &area, const std::function<void(QPointF, QPointF)> &dash)
{
    if (!m_going || from != m_end)
        m_phase = 0;
    m_going = true;
    m_end = to;
    const QLineF line(from, to);
    const double length = line.length();
    // An infinite length would turn the phase into NaN through fmod.
    if (!std::isfinite(length))
        return;
    if (length == 0) {
        if (m_phase < On)
            dash(from, to);
        return;
    }
    const auto [first, second] = insideRect(line, area);
    // From phase 0, a 20-pixel line inside the area gives dashes 0 to 8 and 15 to 20; phase 5
    // remains, so the next line opens with 3 more pixels of dash.
    for (double at = first * length, end = second * length; at < end;) {
        const double inPeriod = std::fmod(m_phase + at, Period);
        const bool on = inPeriod < On;
        const double next = std::min(end, at + (on ? On : Period) - inPeriod);
        if (on)
            dash(line.pointAt(at / length), line.pointAt(next / length));
        at = next;
    }
    m_phase = std::fmod(m_phase + length, Period);
}

void DashPattern::restart() { m_going = false; }

} // namespace velmora
