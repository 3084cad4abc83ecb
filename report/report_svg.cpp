/*
 * Turns a Chart into one inline SVG string for the report page. svgOf opens the svg element and
 * passes the chart's shapes, then its markers, then its texts to a single visitor, ShapeSvg, which
 * appends each element to the same string. Colours are not written here: an element carries only a
 * class chosen from its ink, and the page's style sheet does the rest. Text that comes from the
 * chart goes through htmlEscaped before it enters the markup. The two picture functions at the end
 * build a chart from night figures and hand it to svgOf.
 */
#include "report_svg.h"

#include <cstdio>

namespace velmora {

namespace {

// One decimal is a tenth of a chart unit, which keeps the markup short: 12.34 is written as 12.3.
std::string num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

/// The page's style sheet classes of an ink.
const char *classOf(Ink ink)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when an ink is added. A class string may hold several names, which the style sheet can
    // combine: StdA is CurveA's classes plus std.
    switch (ink) {
    case Ink::Background: return "bg";
    case Ink::Text: return "txt";
    case Ink::Title: return "txt title";
    case Ink::Grid: return "grid";
    case Ink::Zero: return "zero";
    case Ink::Axis: return "axis";
    case Ink::Frame: return "frame";
    case Ink::Gap: return "gap";
    case Ink::Alert: return "alert";
    case Ink::CurveA: return "curve ca";
    case Ink::CurveB: return "curve cb";
    case Ink::StdA: return "curve ca std";
    case Ink::StdB: return "curve cb std";
    case Ink::DotA: return "curve ca dot";
    case Ink::DotB: return "curve cb dot";
    case Ink::StarLost: return "ev-lost";
    case Ink::Dither: return "ev-dither";
    case Ink::Pause: return "ev-pause";
    case Ink::Settling: return "ev-settle";
    case Ink::Calibration: return "ev-cal";
    }
    return "txt";
}

std::string cls(Ink ink) { return std::string("class=\"") + classOf(ink) + "\""; }

std::string point(ChartPoint p) { return num(p.x) + " " + num(p.y); }

/// A marker's outline, centred at `at`.
std::string markerSvg(const ChartMarker &m)
{
    const double x = m.at.x, y = m.at.y;
    // Offsets are in chart units from the marker's centre. SVG's y grows downwards, so a negative
    // dy lies above it: a Triangle at (10, 20) has its tip at (10, 15) and its base corners at
    // (15, 24) and (5, 24).
    const auto at = [&](double dx, double dy) { return num(x + dx) + " " + num(y + dy); };
    using Shape = ChartMarker::Shape;
    switch (m.shape) {
    case Shape::Triangle: return "<path " + cls(m.ink) + " d=\"M" + at(0, -5) + " L" + at(5, 4) + " L" + at(-5, 4) + " Z\"/>";
    case Shape::Diamond:
        return "<path " + cls(m.ink) + " d=\"M" + at(0, -5) + " L" + at(5, 0) + " L" + at(0, 5) + " L" + at(-5, 0) + " Z\"/>";
    case Shape::Square:
        return "<rect " + cls(m.ink) + " x=\"" + num(x - 4) + "\" y=\"" + num(y - 4) + "\" width=\"8\" height=\"8\"/>";
    case Shape::Circle: return "<circle " + cls(m.ink) + " cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"4\"/>";
    case Shape::DownTriangle: return "<path " + cls(m.ink) + " d=\"M" + at(-5, -4) + " L" + at(5, -4) + " L" + at(0, 5) + " Z\"/>";
    }
    return {};
}

std::string anchorOf(ChartText::Anchor anchor)
{
    switch (anchor) {
    case ChartText::Anchor::Start: return "start";
    case ChartText::Anchor::Middle: return "middle";
    case ChartText::Anchor::End: return "end";
    }
    return "start";
}

// The visitor for std::visit, so it must have an overload for each alternative of ChartShape. It
// holds a reference to the caller's string, which must outlive it; the operators can be const
// because they change the string and not the visitor.
struct ShapeSvg {
    std::string &out;

    void operator()(const ChartLine &l) const
    {
        out += "<line " + cls(l.ink) + " x1=\"" + num(l.from.x) + "\" y1=\"" + num(l.from.y) + "\" x2=\"" + num(l.to.x)
               + "\" y2=\"" + num(l.to.y) + "\"/>";
    }
    void operator()(const ChartRect &r) const
    {
        out += "<rect " + cls(r.ink) + " x=\"" + num(r.x) + "\" y=\"" + num(r.y) + "\" width=\"" + num(r.width)
               + "\" height=\"" + num(r.height) + "\"/>";
    }
    void operator()(const ChartPath &p) const
    {
        std::string d;
        // Each run starts with its own M, which lifts the pen, so no line is drawn across the gap
        // between two runs. An empty run adds nothing. Two points (1, 2) and (3, 4) give M1.0
        // 2.0L3.0 4.0.
        for (const std::vector<ChartPoint> &run : p.runs)
            for (std::size_t k = 0; k < run.size(); ++k)
                d += (k == 0 ? "M" : "L") + point(run[k]);
        out += "<path " + cls(p.ink) + " d=\"" + d + "\"/>";
    }
    void operator()(const ChartText &t) const
    {
        // Upright text is moved to its point first and then turned about it, so it reads from
        // bottom to top and its anchor still refers to that point.
        if (t.upright)
            out += "<text " + cls(t.ink) + " transform=\"translate(" + point(t.at) + ") rotate(-90)\" text-anchor=\""
                   + anchorOf(t.anchor) + "\">" + htmlEscaped(t.words) + "</text>";
        else
            out += "<text " + cls(t.ink) + " x=\"" + num(t.at.x) + "\" y=\"" + num(t.at.y) + "\" text-anchor=\""
                   + anchorOf(t.anchor) + "\">" + htmlEscaped(t.words) + "</text>";
    }
    void operator()(const ChartMarker &m) const
    {
        // A title as the first child of a group is what browsers show as a tooltip, so the group
        // is written only when there is a tip to show.
        if (m.tip.empty())
            out += markerSvg(m);
        else
            out += "<g><title>" + htmlEscaped(m.tip) + "</title>" + markerSvg(m) + "</g>";
    }
    void operator()(const ChartDot &d) const
    {
        out += "<circle " + cls(d.ink) + " cx=\"" + num(d.at.x) + "\" cy=\"" + num(d.at.y) + "\" r=\"" + num(d.radius)
               + "\"/>";
    }
};

} // namespace

// Works in one pass over the source, so the ampersands it writes are not escaped again. The single
// quote is left as it is, which means an attribute filled with the result must be enclosed in
// double quotes. Bytes of multi-byte characters pass through unchanged.
std::string htmlEscaped(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string svgOf(const Chart &chart)
{
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"picture\" viewBox=\"0 0 " + num(chart.width) + " "
                      + num(chart.height) + "\" role=\"img\" aria-label=\"" + htmlEscaped(chart.title) + "\"><title>"
                      + htmlEscaped(chart.title) + "</title>";
    // SVG paints in document order, so the three loops below set the layers: markers cover the
    // shapes, and texts lie on top of both.
    const ShapeSvg draw{out};
    for (const ChartShape &shape : chart.shapes)
        std::visit(draw, shape);
    for (const ChartMarker &marker : chart.markers)
        draw(marker);
    for (const ChartText &text : chart.texts)
        draw(text);
    return out + "</svg>";
}

std::string errorPictureSvg(const NightFigures &night, const FigureNames &names, PictureAxis axis)
{
    return svgOf(errorChart(night, names, axis, "night of " + night.date));
}

std::string seasonPictureSvg(const std::vector<NightFigures> &nights, const FigureNames &names)
{
    return svgOf(seasonChart(nights, names));
}

} // namespace velmora
