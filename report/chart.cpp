#include "chart.h"

#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

// The picture's own units; the page scales it to its width, a PNG by a whole factor.
constexpr double Width = 440, Height = 320;
constexpr double Left = 62, Right = 12, Top = 66, Bottom = 86; // Bottom: event lanes, ticks, title
constexpr int EventLanes = 3;
constexpr double LaneStep = 10; ///< a marker's width: the next in a lane starts this far on
constexpr double PlotW = Width - Left - Right, PlotH = Height - Top - Bottom;

std::string label(double v) { return v == 0 ? "0" : plainNumberText(v); }

using Anchor = ChartText::Anchor;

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

/// The time axis of a picture: the stretches with guiding side by side, each long stop
/// between them squeezed to a narrow break, so a night with hours of cloud, or a file of
/// several nights, still shows its guiding wide enough to read.
class TimeAxis {
public:
    struct Piece {
        double from, to; ///< log clock
        double x0, x1;   ///< picture units
    };
    static constexpr double BreakWidth = 16;

    /// `busy`: the stretches with something to show (sections, events), in any order.
    TimeAxis(std::vector<std::pair<double, double>> busy, double from, double to)
    {
        std::sort(busy.begin(), busy.end());
        // A stop is long when it lasts ten minutes and a quarter of the time with guiding.
        double busySeconds = 0, reached = from;
        for (const auto &[a, b] : busy) {
            busySeconds += std::max(0.0, b - std::max(a, reached));
            reached = std::max(reached, b);
        }
        const double longStop = std::max(600.0, busySeconds / 4);
        m_pieces.push_back({from, from, 0, 0});
        for (const auto &[a, b] : busy) {
            if (a - m_pieces.back().to > longStop)
                m_pieces.push_back({a, b, 0, 0});
            else
                m_pieces.back().to = std::max(m_pieces.back().to, b);
        }
        m_pieces.back().to = std::max(m_pieces.back().to, to);
        // Widths by duration (a piece of a moment still gets a second's worth).
        double seconds = 0;
        for (const Piece &p : m_pieces)
            seconds += std::max(p.to - p.from, 1.0);
        const double width = PlotW - BreakWidth * double(m_pieces.size() - 1);
        double x = Left;
        for (Piece &p : m_pieces) {
            p.x0 = x;
            p.x1 = x + width * std::max(p.to - p.from, 1.0) / seconds;
            x = p.x1 + BreakWidth;
        }
    }

    double x(double t) const
    {
        for (std::size_t k = 0; k < m_pieces.size(); ++k) {
            const Piece &p = m_pieces[k];
            if (t < p.from && k > 0) {
                // Within the break before this piece.
                const Piece &q = m_pieces[k - 1];
                return q.x1 + (t - q.to) / (p.from - q.to) * BreakWidth;
            }
            if (t <= p.to || k + 1 == m_pieces.size())
                return p.x0 + (t - p.from) / std::max(p.to - p.from, 1.0) * (p.x1 - p.x0);
        }
        return Left;
    }

    const std::vector<Piece> &pieces() const { return m_pieces; }
    /// The seconds the axis shows, breaks left out.
    double shownSeconds() const
    {
        double seconds = 0;
        for (const Piece &p : m_pieces)
            seconds += p.to - p.from;
        return seconds;
    }

private:
    std::vector<Piece> m_pieces;
};

Chart emptyChart(const std::string &title)
{
    Chart chart;
    chart.width = Width;
    chart.height = Height;
    chart.title = title;
    chart.plot = {Left, Top, PlotW, PlotH, Ink::Frame};
    chart.shapes.push_back(ChartRect{0, 0, Width, Height, Ink::Background});
    return chart;
}

void addText(Chart &chart, double x, double y, std::string words, Anchor anchor = Anchor::Start, Ink ink = Ink::Text)
{
    chart.texts.push_back(ChartText{{x, y}, std::move(words), anchor, ink, false});
}

void addLine(Chart &chart, double x1, double y1, double x2, double y2, Ink ink)
{
    chart.shapes.push_back(ChartLine{{x1, y1}, {x2, y2}, ink});
}

void addYTitle(Chart &chart, const std::string &title)
{
    chart.texts.push_back(ChartText{{16, Top + PlotH / 2}, title, Anchor::Middle, Ink::Title, true});
}

/// A swatch of the legend: what it stands for, drawn in an 18-unit box left of its words.
struct LegendItem {
    enum class Swatch { Line, Block, Marker } swatch;
    Ink ink;
    std::string words;
    ChartMarker::Shape shape = ChartMarker::Shape::Circle;
};

/// A legend in rows above the plot, items placed by their text's estimated width.
void addLegend(Chart &chart, const std::vector<LegendItem> &items)
{
    double x = 8, y = 17;
    for (const LegendItem &item : items) {
        const double w = 26 + textWidth(item.words) + 12;
        if (x + w > Width - Right && x > 8) {
            x = 8;
            y += 19;
        }
        const double mid = y - 4;
        switch (item.swatch) {
        case LegendItem::Swatch::Line: addLine(chart, x, mid, x + 18, mid, item.ink); break;
        case LegendItem::Swatch::Block: chart.shapes.push_back(ChartRect{x, mid - 6, 18, 12, item.ink}); break;
        case LegendItem::Swatch::Marker: chart.markers.push_back(ChartMarker{{x + 9, mid}, item.shape, item.ink, {}}); break;
        }
        addText(chart, x + 24, y, item.words);
        x += w;
    }
}

Ink eventInk(GuideEvent::Kind kind)
{
    using Kind = GuideEvent::Kind;
    switch (kind) {
    case Kind::StarLost: return Ink::StarLost;
    case Kind::Dither: return Ink::Dither;
    case Kind::Paused:
    case Kind::Resumed: return Ink::Pause;
    case Kind::SettlingStarted:
    case Kind::SettlingDone:
    case Kind::SettlingFailed: return Ink::Settling;
    case Kind::Calibration: return Ink::Calibration;
    }
    return Ink::Calibration;
}

ChartMarker::Shape eventShape(GuideEvent::Kind kind)
{
    using Kind = GuideEvent::Kind;
    using Shape = ChartMarker::Shape;
    switch (kind) {
    case Kind::StarLost: return Shape::Triangle;
    case Kind::Dither: return Shape::Diamond;
    case Kind::Paused:
    case Kind::Resumed: return Shape::Square;
    case Kind::SettlingStarted:
    case Kind::SettlingDone:
    case Kind::SettlingFailed: return Shape::Circle;
    case Kind::Calibration: return Shape::DownTriangle;
    }
    return Shape::Circle;
}

std::string hex(std::uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", unsigned(rgb & 0xffffff));
    return text;
}

} // namespace

std::uint32_t dayColour(Ink ink)
{
    switch (ink) {
    case Ink::Background: return 0xf6f7f9;
    case Ink::Text:
    case Ink::Title: return 0x1b1b1b;
    case Ink::Grid: return 0xd6d6d6;
    case Ink::Zero:
    case Ink::Axis:
    case Ink::Frame:
    case Ink::Alert: return 0x5a5a5a;
    case Ink::Gap: return 0xdfe3ea;
    case Ink::CurveA:
    case Ink::StdA:
    case Ink::DotA: return 0x1f5fbf;
    case Ink::CurveB:
    case Ink::StdB:
    case Ink::DotB: return 0xd9730d;
    case Ink::StarLost: return 0xc62828;
    case Ink::Dither: return 0x6a1b9a;
    case Ink::Pause: return 0x546e7a;
    case Ink::Settling: return 0x2e7d32;
    case Ink::Calibration: return 0x8d6e00;
    }
    return 0;
}

std::string dayColourVariables()
{
    const struct {
        const char *name;
        Ink ink;
    } variables[] = {{"fg", Ink::Text},        {"dim", Ink::Axis},       {"rule", Ink::Grid},
                     {"card", Ink::Background}, {"a", Ink::CurveA},      {"b", Ink::CurveB},
                     {"gap", Ink::Gap},         {"lost", Ink::StarLost}, {"dither", Ink::Dither},
                     {"pause", Ink::Pause},     {"settle", Ink::Settling}, {"cal", Ink::Calibration}};
    std::string out;
    for (const auto &v : variables)
        out += std::string("--") + v.name + ": " + hex(dayColour(v.ink)) + "; ";
    return out;
}

double textWidth(const std::string &words)
{
    // About half the text's height a character; a UTF-8 sequence is one.
    double chars = 0;
    for (const char c : words)
        chars += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return 7.6 * chars;
}

double niceHalfHeight(double largest)
{
    const double wanted = std::isfinite(largest) && largest > 0 ? largest * 1.02 : 1;
    double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (;; decade *= 10)
        for (double m : {1.0, 1.5, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
            if (m * decade >= wanted)
                return m * decade;
}

std::string chartCaption(const FigureNames &names, PictureAxis axis, const AxisFigures &figures)
{
    std::string caption = (axis == PictureAxis::A ? names.a : names.b) + " error, " + names.unit;
    if (figures.frames > 0)
        caption += ": rms " + fourPlaces(figures.rms()) + ", std " + fourPlaces(figures.deviation());
    return caption;
}

NightFigures joinedNights(const std::vector<NightFigures> &nights)
{
    NightFigures whole;
    for (const NightFigures &night : nights) {
        whole.date = whole.date.empty() ? night.date : whole.date.substr(0, 10) + " to " + night.date;
        whole.sections.insert(whole.sections.end(), night.sections.begin(), night.sections.end());
        whole.curve.append(night.curve);
        whole.a.merge(night.a);
        whole.b.merge(night.b);
        whole.frames += night.frames;
        whole.drops += night.drops;
        whole.guidingSeconds += night.guidingSeconds;
    }
    return whole;
}

Chart errorChart(const NightFigures &night, const FigureNames &names, PictureAxis axis, const std::string &when,
                 const std::string &timeTitle)
{
    const bool isA = axis == PictureAxis::A;
    const std::string name = isA ? names.a : names.b;
    const std::string unit = names.unit == "pixels" ? "px" : "arcsec";
    const Ink curveInk = isA ? Ink::CurveA : Ink::CurveB;
    Chart chart = emptyChart(name + " error against time, " + when);

    const std::vector<TimeCurve::Point> &points = night.curve.points();
    double from = 0, to = 1;
    if (!night.sections.empty()) {
        from = night.sections.front().start;
        to = from;
        // A section's calibration comes before it: the time axis starts there.
        for (const SectionFigures &s : night.sections) {
            from = std::min(from, s.start);
            to = std::max(to, s.end);
            for (const GuideEvent &e : s.events)
                from = std::min(from, e.at);
        }
    }
    for (const TimeCurve::Point &p : points) {
        from = std::min(from, p.first);
        to = std::max(to, p.last);
    }
    if (to <= from)
        to = from + 60;
    std::vector<std::pair<double, double>> busy;
    for (const SectionFigures &s : night.sections) {
        busy.push_back({s.start, s.end});
        for (const GuideEvent &e : s.events)
            busy.push_back({e.at, e.at});
    }
    for (const TimeCurve::Point &p : points)
        busy.push_back({p.first, p.last});
    const TimeAxis time(std::move(busy), from, to);
    const auto xOf = [&](double t) { return time.x(t); };

    double largest = 0;
    for (const TimeCurve::Point &p : points)
        largest = std::max({largest, double(std::fabs(isA ? p.aMin : p.bMin)), double(std::fabs(isA ? p.aMax : p.bMax))});
    const double half = niceHalfHeight(largest);
    const auto yOf = [&](double v) { return Top + PlotH / 2 - v / half * PlotH / 2; };

    // Where no section guided: shaded, so a stop reads as a stop, not as a flat line.
    std::vector<std::pair<double, double>> guided;
    for (const SectionFigures &s : night.sections)
        guided.push_back({s.start, s.end});
    std::sort(guided.begin(), guided.end());
    double covered = from;
    bool shaded = false;
    const auto shade = [&](double a, double b) {
        chart.shapes.push_back(ChartRect{xOf(a), Top, xOf(b) - xOf(a), PlotH, Ink::Gap});
        shaded = true;
    };
    for (const auto &[a, b] : guided) {
        if (a > covered)
            shade(covered, a);
        covered = std::max(covered, b);
    }
    if (covered < to)
        shade(covered, to);

    // The quarter lines, labelled in the left margin.
    for (int k = -2; k <= 2; ++k) {
        const double y = Top + PlotH / 2 - PlotH / 2 * k / 2;
        addLine(chart, Left, y, Left + PlotW, y, k == 0 ? Ink::Zero : Ink::Grid);
        addText(chart, Left - 6, y + 4, label(half * k / 2), Anchor::End);
    }
    addYTitle(chart, name + " error (" + unit + ")");
    // The alert level, dashed, when it falls inside the picture.
    if (names.levels.rms < half)
        for (double v : {names.levels.rms, -names.levels.rms})
            addLine(chart, Left, yOf(v), Left + PlotW, yOf(v), Ink::Alert);

    // The curve: a point that stands for several frames is drawn from its least to its largest.
    ChartPath curve{{}, curveInk};
    for (std::size_t k = 0; k < points.size(); ++k) {
        const TimeCurve::Point &p = points[k];
        const double lo = isA ? p.aMin : p.bMin, hi = isA ? p.aMax : p.bMax;
        const double x = xOf((p.first + p.last) / 2);
        if (k == 0 || night.curve.gapBefore(k))
            curve.runs.emplace_back();
        curve.runs.back().push_back({x, yOf(lo)});
        if (hi != lo)
            curve.runs.back().push_back({x, yOf(hi)});
    }
    chart.shapes.push_back(std::move(curve));
    chart.shapes.push_back(chart.plot);

    // Events in lanes of their own under the plot, never over the curve: an event close to
    // one before it (a dither and its settling) takes the next lane, so both show.
    bool kinds[8] = {};
    double laneEnd[EventLanes];
    Ink laneInk[EventLanes];
    std::fill(std::begin(laneEnd), std::end(laneEnd), -1e300);
    std::fill(std::begin(laneInk), std::end(laneInk), Ink::Background);
    for (const SectionFigures &s : night.sections)
        for (const GuideEvent &e : s.events) {
            kinds[int(e.kind)] = true;
            const double x = xOf(e.at);
            const Ink ink = eventInk(e.kind);
            // A lane whose last marker is of the same kind and close takes this one over it (it
            // reads the same); else the first free lane, else the one free the longest.
            int lane = int(std::min_element(std::begin(laneEnd), std::end(laneEnd)) - std::begin(laneEnd));
            for (int k = EventLanes - 1; k >= 0; --k)
                if (laneEnd[k] <= x - LaneStep)
                    lane = k;
            for (int k = EventLanes - 1; k >= 0; --k)
                if (laneInk[k] == ink && laneEnd[k] > x - LaneStep)
                    lane = k;
            laneEnd[lane] = x;
            laneInk[lane] = ink;
            chart.markers.push_back(ChartMarker{{x, Top + PlotH + 10 + LaneStep * lane}, eventShape(e.kind), ink,
                                                logTimeOfDay(e.at) + " " + eventText(e)});
        }

    // Time ticks in each stretch, and the axis title. A stretch too short for a tick shows
    // its start; a label too close to the one before is left out.
    const double step = tickStep(time.shownSeconds(), 5);
    double lastLabel = -1e300;
    // A stretch's first label after a break wins over the one before it: it tells the time
    // the guiding started again.
    const auto tick = [&](double t, bool afterBreak) {
        const double x = xOf(t);
        addLine(chart, x, Top + PlotH, x, Top + PlotH + 4, Ink::Axis);
        const std::string words = tickTime(t, step);
        if (x + textWidth(words) / 2 > Width - 2)
            return; // past the picture's edge
        if (x - lastLabel < textWidth(words) + 8) {
            if (!afterBreak)
                return;
            chart.texts.pop_back();
        }
        addText(chart, x, Top + PlotH + 52, words, Anchor::Middle);
        lastLabel = x;
    };
    for (std::size_t k = 0; k < time.pieces().size(); ++k) {
        const TimeAxis::Piece &piece = time.pieces()[k];
        const double first = std::ceil(piece.from / step) * step;
        bool afterBreak = k > 0;
        if (first > piece.to + 1e-9 || (afterBreak && xOf(first) - piece.x0 > 30)) {
            tick(piece.from, afterBreak);
            afterBreak = false;
        }
        for (double t = first; t <= piece.to + 1e-9; t += step) {
            tick(t, afterBreak);
            afterBreak = false;
        }
    }
    // Each long stop's break, as an axis break is drawn: two short slants across the frame.
    for (std::size_t k = 1; k < time.pieces().size(); ++k) {
        const double mid = (time.pieces()[k - 1].x1 + time.pieces()[k].x0) / 2;
        for (const double y : {Top, Top + PlotH})
            for (const double dx : {-3.0, 3.0})
                addLine(chart, mid + dx - 3, y + 5, mid + dx + 3, y - 5, Ink::Axis);
    }
    addText(chart, Left + PlotW / 2, Height - 8, timeTitle, Anchor::Middle, Ink::Title);

    std::vector<LegendItem> items{
        {LegendItem::Swatch::Line, curveInk, name + " error"},
        {LegendItem::Swatch::Line, Ink::Alert, "alert level \u00b1" + label(names.levels.rms)},
    };
    if (shaded)
        items.push_back({LegendItem::Swatch::Block, Ink::Gap, "not guiding"});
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
            items.push_back({LegendItem::Swatch::Marker, eventInk(k.kind), k.words, eventShape(k.kind)});
    addLegend(chart, items);
    return chart;
}

Chart seasonChart(const std::vector<NightFigures> &nights, const FigureNames &names)
{
    const std::string unit = names.unit == "pixels" ? "px" : "arcsec";
    Chart chart = emptyChart("Nightly rms and standard deviation over the season");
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
        addLine(chart, Left, y, Left + PlotW, y, k == 0 ? Ink::Zero : Ink::Grid);
        addText(chart, Left - 6, y + 4, label(v), Anchor::End);
    }
    addYTitle(chart, "error (" + unit + ")");

    const struct {
        const AxisFigures NightFigures::*axis;
        bool deviation;
        Ink line, dot;
        std::string words;
    } series[] = {{&NightFigures::a, false, Ink::CurveA, Ink::DotA, names.a + " rms"},
                  {&NightFigures::a, true, Ink::StdA, Ink::DotA, names.a + " std"},
                  {&NightFigures::b, false, Ink::CurveB, Ink::DotB, names.b + " rms"},
                  {&NightFigures::b, true, Ink::StdB, Ink::DotB, names.b + " std"}};
    std::vector<LegendItem> items;
    for (const auto &s : series) {
        ChartPath path{{{}}, s.line};
        for (std::size_t k = 0; k < count; ++k) {
            const AxisFigures &f = nights[k].*(s.axis);
            if (f.frames == 0)
                continue;
            const ChartPoint at{xOf(k), yOf(s.deviation ? f.deviation() : f.rms())};
            path.runs.front().push_back(at);
            chart.shapes.push_back(ChartDot{at, 2.5, s.dot});
        }
        chart.shapes.push_back(std::move(path));
        items.push_back({LegendItem::Swatch::Line, s.line, s.words});
    }
    chart.shapes.push_back(chart.plot);
    // Dates under the axis, thinned so they never run into each other.
    const std::size_t every = std::max<std::size_t>(1, (count + 5) / 6);
    for (std::size_t k = 0; k < count; k += every) {
        addLine(chart, xOf(k), Top + PlotH, xOf(k), Top + PlotH + 4, Ink::Axis);
        addText(chart, xOf(k), Top + PlotH + 20, nights[k].date.substr(5), Anchor::Middle);
    }
    addText(chart, Left + PlotW / 2, Height - 8, "Night (evening's date, month-day)", Anchor::Middle, Ink::Title);
    addLegend(chart, items);
    return chart;
}

} // namespace velmora
