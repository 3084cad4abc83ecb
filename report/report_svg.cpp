#include "report_svg.h"

#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

// The picture's own units; the page scales it to its width.
constexpr double Width = 440, Height = 300;
constexpr double Left = 62, Right = 12, Top = 66, Bottom = 66; // Bottom: event strip, ticks, title
constexpr double PlotW = Width - Left - Right, PlotH = Height - Top - Bottom;

std::string num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

std::string label(double v) { return v == 0 ? "0" : plainNumberText(v); }

std::string text(double x, double y, const std::string &words, const char *anchor = "start", const char *cls = "txt")
{
    return "<text class=\"" + std::string(cls) + "\" x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor
           + "\">" + htmlEscaped(words) + "</text>";
}

std::string line(double x1, double y1, double x2, double y2, const char *cls)
{
    return "<line class=\"" + std::string(cls) + "\" x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2)
           + "\" y2=\"" + num(y2) + "\"/>";
}

std::string open(const std::string &title)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"picture\" viewBox=\"0 0 " + num(Width) + " " + num(Height)
           + "\" role=\"img\" aria-label=\"" + htmlEscaped(title) + "\"><title>" + htmlEscaped(title) + "</title>"
           + "<rect class=\"bg\" x=\"0\" y=\"0\" width=\"" + num(Width) + "\" height=\"" + num(Height) + "\"/>";
}

/// A time step for ticks that gives about `wanted` of them over `span` seconds.
double tickStep(double span, int wanted)
{
    static const double steps[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
    for (double s : steps)
        if (span / s <= wanted)
            return s;
    return 86400 * std::ceil(span / 86400 / wanted);
}

std::string tickTime(double seconds, double step)
{
    std::string t = logTimeOfDay(seconds);
    return step < 60 ? t : t.substr(0, 5);
}

/// The y axis: the half height's quarter lines, labelled in the left margin, and its title.
std::string yAxis(double half, const std::string &title)
{
    std::string out;
    for (int k = -2; k <= 2; ++k) {
        const double v = half * k / 2;
        const double y = Top + PlotH / 2 - PlotH / 2 * k / 2;
        out += line(Left, y, Left + PlotW, y, k == 0 ? "zero" : "grid");
        out += text(Left - 6, y + 4, label(v), "end");
    }
    out += "<text class=\"txt title\" transform=\"translate(16 " + num(Top + PlotH / 2) + ") rotate(-90)\" text-anchor=\"middle\">"
           + htmlEscaped(title) + "</text>";
    return out;
}

struct LegendItem {
    std::string swatch; ///< SVG drawn at (0,0) to (18, 0)
    std::string words;
};

/// A legend in rows above the plot, items placed by their text's rough width.
std::string legend(const std::vector<LegendItem> &items)
{
    std::string out;
    double x = 8, y = 17;
    for (const LegendItem &item : items) {
        const double w = 26 + 7.6 * double(item.words.size()) + 12;
        if (x + w > Width - Right && x > 8) {
            x = 8;
            y += 19;
        }
        out += "<g transform=\"translate(" + num(x) + " " + num(y - 4) + ")\">" + item.swatch + "</g>";
        out += text(x + 24, y, item.words);
        x += w;
    }
    return out;
}

const char *eventClass(GuideEvent::Kind kind)
{
    using Kind = GuideEvent::Kind;
    switch (kind) {
    case Kind::StarLost: return "ev-lost";
    case Kind::Dither: return "ev-dither";
    case Kind::Paused:
    case Kind::Resumed: return "ev-pause";
    case Kind::SettlingStarted:
    case Kind::SettlingDone:
    case Kind::SettlingFailed: return "ev-settle";
    case Kind::Calibration: return "ev-cal";
    }
    return "ev-cal";
}

/// The marker of an event kind, centred at (0,0).
std::string marker(GuideEvent::Kind kind)
{
    using Kind = GuideEvent::Kind;
    const std::string cls = eventClass(kind);
    switch (kind) {
    case Kind::StarLost: return "<path class=\"" + cls + "\" d=\"M0 -5 L5 4 L-5 4 Z\"/>";
    case Kind::Dither: return "<path class=\"" + cls + "\" d=\"M0 -5 L5 0 L0 5 L-5 0 Z\"/>";
    case Kind::Paused:
    case Kind::Resumed: return "<rect class=\"" + cls + "\" x=\"-4\" y=\"-4\" width=\"8\" height=\"8\"/>";
    case Kind::SettlingStarted:
    case Kind::SettlingDone:
    case Kind::SettlingFailed: return "<circle class=\"" + cls + "\" cx=\"0\" cy=\"0\" r=\"4\"/>";
    case Kind::Calibration: return "<path class=\"" + cls + "\" d=\"M-5 -4 L5 -4 L0 5 Z\"/>";
    }
    return {};
}

} // namespace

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

double niceHalfHeight(double largest)
{
    const double wanted = std::isfinite(largest) && largest > 0 ? largest * 1.02 : 1;
    double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (;; decade *= 10)
        for (double m : {1.0, 2.0, 5.0, 10.0})
            if (m * decade >= wanted)
                return m * decade;
}

std::string errorPictureSvg(const NightFigures &night, const FigureNames &names, PictureAxis axis)
{
    const bool isA = axis == PictureAxis::A;
    const std::string name = isA ? names.a : names.b;
    const std::string unit = names.unit == "pixels" ? "px" : "arcsec";
    std::string out = open(name + " error against time, night of " + night.date);

    std::vector<TimeCurve::Point> points = night.curve.points();
    std::vector<bool> gaps(points.size(), false);
    for (std::size_t k = 1; k < points.size(); ++k)
        gaps[k] = night.curve.gapBefore(k);

    double from = 0, to = 1;
    if (!night.sections.empty()) {
        from = night.sections.front().start;
        to = from;
        for (const SectionFigures &s : night.sections)
            to = std::max(to, s.end);
    }
    for (const TimeCurve::Point &p : points) {
        from = std::min(from, p.first);
        to = std::max(to, p.last);
    }
    if (to <= from)
        to = from + 60;
    const double span = to - from;
    const auto xOf = [&](double t) { return Left + (t - from) / span * PlotW; };

    double largest = 0;
    for (const TimeCurve::Point &p : points)
        largest = std::max({largest, double(std::fabs(isA ? p.aMin : p.bMin)), double(std::fabs(isA ? p.aMax : p.bMax))});
    const double half = niceHalfHeight(largest);
    const auto yOf = [&](double v) { return Top + PlotH / 2 - v / half * PlotH / 2; };

    // Where no section guided: shaded, so a gap reads as a stop, not as a flat line.
    std::vector<std::pair<double, double>> guided;
    for (const SectionFigures &s : night.sections)
        guided.push_back({s.start, s.end});
    std::sort(guided.begin(), guided.end());
    double covered = from;
    for (const auto &[a, b] : guided) {
        if (a > covered)
            out += "<rect class=\"gap\" x=\"" + num(xOf(covered)) + "\" y=\"" + num(Top) + "\" width=\""
                   + num(xOf(a) - xOf(covered)) + "\" height=\"" + num(PlotH) + "\"/>";
        covered = std::max(covered, b);
    }
    if (covered < to)
        out += "<rect class=\"gap\" x=\"" + num(xOf(covered)) + "\" y=\"" + num(Top) + "\" width=\""
               + num(xOf(to) - xOf(covered)) + "\" height=\"" + num(PlotH) + "\"/>";

    out += yAxis(half, name + " error (" + unit + ")");
    // The alert level, dashed, when it falls inside the picture.
    if (names.levels.rms < half)
        for (double v : {names.levels.rms, -names.levels.rms})
            out += line(Left, yOf(v), Left + PlotW, yOf(v), "alert");

    // The curve: a point that stands for several frames is drawn from its least to its largest.
    std::string d;
    for (std::size_t k = 0; k < points.size(); ++k) {
        const TimeCurve::Point &p = points[k];
        const double lo = isA ? p.aMin : p.bMin, hi = isA ? p.aMax : p.bMax;
        const double x = xOf((p.first + p.last) / 2);
        d += (k == 0 || gaps[k] ? "M" : "L") + num(x) + " " + num(yOf(lo));
        if (hi != lo)
            d += "L" + num(x) + " " + num(yOf(hi));
    }
    out += "<path class=\"curve " + std::string(isA ? "ca" : "cb") + "\" d=\"" + d + "\"/>";
    out += "<rect class=\"frame\" x=\"" + num(Left) + "\" y=\"" + num(Top) + "\" width=\"" + num(PlotW) + "\" height=\""
           + num(PlotH) + "\"/>";

    // Events on a strip of their own under the plot, never over the curve.
    const double strip = Top + PlotH + 10;
    bool kinds[8] = {};
    for (const SectionFigures &s : night.sections)
        for (const GuideEvent &e : s.events) {
            kinds[int(e.kind)] = true;
            out += "<g transform=\"translate(" + num(xOf(e.at)) + " " + num(strip) + ")\"><title>"
                   + htmlEscaped(logTimeOfDay(e.at) + " " + eventText(e)) + "</title>" + marker(e.kind) + "</g>";
        }

    // Time ticks and the axis title.
    const double step = tickStep(span, 5);
    for (double t = std::ceil(from / step) * step; t <= to + 1e-9; t += step) {
        const double x = xOf(t);
        out += line(x, Top + PlotH, x, Top + PlotH + 4, "axis");
        out += text(x, Top + PlotH + 34, tickTime(t, step), "middle");
    }
    out += text(Left + PlotW / 2, Height - 8, "Time (log clock)", "middle", "txt title");

    std::vector<LegendItem> items{
        {"<line class=\"curve " + std::string(isA ? "ca" : "cb") + "\" x1=\"0\" y1=\"0\" x2=\"18\" y2=\"0\"/>",
         name + " error"},
        {"<line class=\"alert\" x1=\"0\" y1=\"0\" x2=\"18\" y2=\"0\"/>", "alert level ±" + label(names.levels.rms)},
        {"<rect class=\"gap\" x=\"0\" y=\"-6\" width=\"18\" height=\"12\"/>", "not guiding"},
    };
    using Kind = GuideEvent::Kind;
    const struct {
        Kind kind, also, andAlso;
        const char *words;
    } legendKinds[] = {{Kind::StarLost, Kind::StarLost, Kind::StarLost, "star lost"},
                       {Kind::Dither, Kind::Dither, Kind::Dither, "dither"},
                       {Kind::Paused, Kind::Resumed, Kind::Resumed, "pause/resume"},
                       {Kind::SettlingStarted, Kind::SettlingDone, Kind::SettlingFailed, "settling"},
                       {Kind::Calibration, Kind::Calibration, Kind::Calibration, "calibration"}};
    for (const auto &k : legendKinds)
        if (kinds[int(k.kind)] || kinds[int(k.also)] || kinds[int(k.andAlso)])
            items.push_back({"<g transform=\"translate(9 0)\">" + marker(k.kind) + "</g>", k.words});
    out += legend(items);
    return out + "</svg>";
}

std::string seasonPictureSvg(const std::vector<NightFigures> &nights, const FigureNames &names)
{
    const std::string unit = names.unit == "pixels" ? "px" : "arcsec";
    std::string out = open("Nightly rms and standard deviation over the season");
    double largest = 0;
    for (const NightFigures &n : nights)
        largest = std::max({largest, n.a.rms(), n.b.rms()});
    const double top = niceHalfHeight(largest);
    // Only the upper half: figures are sizes, never below zero.
    const auto yOf = [&](double v) { return Top + PlotH - v / top * PlotH; };
    const std::size_t count = nights.size();
    const auto xOf = [&](std::size_t k) { return Left + (count < 2 ? PlotW / 2 : PlotW * double(k) / double(count - 1)); };

    for (int k = 0; k <= 4; ++k) {
        const double v = top * k / 4, y = yOf(v);
        out += line(Left, y, Left + PlotW, y, k == 0 ? "zero" : "grid");
        out += text(Left - 6, y + 4, label(v), "end");
    }
    out += "<text class=\"txt title\" transform=\"translate(16 " + num(Top + PlotH / 2) + ") rotate(-90)\" text-anchor=\"middle\">"
           + htmlEscaped("error (" + unit + ")") + "</text>";

    const struct {
        const AxisFigures NightFigures::*axis;
        bool deviation;
        const char *cls;
        std::string words;
    } series[] = {{&NightFigures::a, false, "curve ca", names.a + " rms"},
                  {&NightFigures::a, true, "curve ca std", names.a + " std"},
                  {&NightFigures::b, false, "curve cb", names.b + " rms"},
                  {&NightFigures::b, true, "curve cb std", names.b + " std"}};
    std::vector<LegendItem> items;
    for (const auto &s : series) {
        std::string d;
        for (std::size_t k = 0; k < count; ++k) {
            const AxisFigures &f = nights[k].*(s.axis);
            if (f.frames == 0)
                continue;
            const double v = s.deviation ? f.deviation() : f.rms();
            d += (d.empty() ? "M" : "L") + num(xOf(k)) + " " + num(yOf(v));
            out += "<circle class=\"" + std::string(s.cls) + " dot\" cx=\"" + num(xOf(k)) + "\" cy=\"" + num(yOf(v))
                   + "\" r=\"2.5\"/>";
        }
        out += "<path class=\"" + std::string(s.cls) + "\" d=\"" + d + "\"/>";
        items.push_back({"<line class=\"" + std::string(s.cls) + "\" x1=\"0\" y1=\"0\" x2=\"18\" y2=\"0\"/>", s.words});
    }
    out += "<rect class=\"frame\" x=\"" + num(Left) + "\" y=\"" + num(Top) + "\" width=\"" + num(PlotW) + "\" height=\""
           + num(PlotH) + "\"/>";
    // Dates under the axis, thinned so they never run into each other.
    const std::size_t every = std::max<std::size_t>(1, (count + 5) / 6);
    for (std::size_t k = 0; k < count; k += every) {
        out += line(xOf(k), Top + PlotH, xOf(k), Top + PlotH + 4, "axis");
        out += text(xOf(k), Top + PlotH + 20, nights[k].date.substr(5), "middle");
    }
    out += text(Left + PlotW / 2, Height - 8, "Night (evening's date, month-day)", "middle", "txt title");
    out += legend(items);
    return out + "</svg>";
}

} // namespace velmora
