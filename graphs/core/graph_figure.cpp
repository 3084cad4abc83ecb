#include "graph_figure.h"

#include "numbers.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Far beyond the table's last row, and low enough that counting abscissas one by one in
// single precision stays exact and the label loop stays short.
constexpr double MaxAbscissa = 1'000'000;
constexpr double MinHeight = 1e-6;
constexpr double MaxHeight = 1e9;
// The smallest height the scale dialogs accept: what a height of 0 or less draws with.
constexpr double FallbackHeight = 0.01;

double orStartUp(double value, double startUp) { return std::isnan(value) ? startUp : value; }

int wholeSequence(float value)
{
    return std::isfinite(value) ? int(std::clamp(roundHalfEven(value), -1e9, 1e9)) : 0;
}

} // namespace

UserScale setUpScale(const GraphScale &settings)
{
    const GraphScale startUp;
    const double left = std::clamp(orStartUp(settings.start, startUp.start), 0.0, MaxAbscissa - 1);
    double right = std::min(orStartUp(settings.width, startUp.width), MaxAbscissa);
    if (!(right > left))
        right = left + 1;
    double height = orStartUp(settings.height, startUp.height);
    height = height > 0 ? std::clamp(height, MinHeight, MaxHeight) : FallbackHeight;

    return {float(left), float(height), float(right - left), float(-2 * height)};
}

int labelStep(double graphWidth)
{
    if (graphWidth < 500)
        return 50;
    if (graphWidth < 1000)
        return 100;
    if (graphWidth < 2000)
        return 200;
    return 500;
}

void drawGraphFrame(DrawingSurface &surface, double graphWidth)
{
    const UserScale scale = surface.scale();
    const float left = scale.left;
    const float right = scale.left + scale.width;

    surface.text(left, 0, "0");
    surface.line(left, 0, right, 0, GridColour);

    for (int k = 1; k <= 4; ++k) {
        const float q = scale.top * float(k) / 4.0f;
        surface.line(left, q, right, q, GridColour);
        surface.line(left, -q, right, -q, GridColour);
        surface.text(left, q, printedSingle(q));
        surface.text(left, -q, printedSingle(-q));
    }

    // Every abscissa counted in whole steps from the left edge whose rounded value is a
    // multiple of the label step; a scale not made by setUpScale still ends.
    const double step = labelStep(graphWidth);
    const double lastCount = MaxAbscissa + 1;
    if (left == std::floor(left) && std::abs(left) < MaxAbscissa) {
        // A whole left edge: the counted abscissas are exact whole numbers, so go from label
        // to label.
        const double end = std::min(double(right), left + lastCount);
        for (double v = std::ceil(left / step) * step; v <= end; v += step)
            surface.text(float(v), 0, printedSingle(float(v)));
        return;
    }
    long count = 0;
    for (float v = left; v <= right && count <= long(lastCount); v += 1.0f, ++count) {
        if (std::fmod(roundHalfEven(v), step) == 0)
            surface.text(v, 0, printedSingle(v));
    }
}

void drawMinuteTick(DrawingSurface &surface, float abscissa)
{
    const float top = surface.scale().top;
    surface.line(abscissa, top / 16, abscissa, -top / 16, MinuteTickColour);
}

int firstRedrawRow(double start)
{
    if (std::isnan(start) || start < 1)
        return 1;
    return int(std::min(std::ceil(start), double(SampleTable::Rows + 1)));
}

void drawStoredRows(DrawingSurface &surface, const SampleTable &table, Graph graph, double start, int sampleCount)
{
    const int column = graph == Graph::X ? SampleTable::XError : SampleTable::YError;
    // Row k's segment runs from abscissa k - 1 to k and ends at row k + 1's value, so the
    // last row read is the latest sample.
    const int last = std::min(sampleCount, table.rows()) - 1;
    const int first = firstRedrawRow(start);
    // Segments starting right of the visible end leave nothing: the last one drawn is the
    // last whose start is not beyond it.
    const double visibleEnd = surface.lastVisibleAbscissa();
    if (first > last || !(visibleEnd >= first - 1))
        return;
    const int end = visibleEnd >= last - 1 ? last : int(std::floor(visibleEnd)) + 1;

    const auto rows = table.rowRange(first, end + 1);
    const auto value = [&](int k, int c) { return rows[std::size_t(k - first)][std::size_t(c - 1)]; };
    // The segments go to the surface a curve at a time: a curve ends where the sequence, and
    // so the colour, changes, and after a row marked with a minute, whose tick lies over it.
    for (int k = first; k <= end;) {
        const float sequence = value(k, SampleTable::Sequence);
        int n = k;
        while (n < end && !(value(n, SampleTable::MinuteMark) > 0) && value(n + 1, SampleTable::Sequence) == sequence)
            ++n;
        surface.curve({k - 1, rows.subspan(std::size_t(k - first), std::size_t(n - k + 2)), column - 1},
                      sequenceColour(wholeSequence(sequence)));
        if (value(n, SampleTable::MinuteMark) > 0)
            drawMinuteTick(surface, float(n - 1));
        k = n + 1;
    }
}

std::string baseCaption(Graph graph, bool arcseconds, const AxisNames &names)
{
    return names.caption(graph, arcseconds);
}

std::string rmsCaption(const std::string &base, double rms)
{
    return base + "   (rms error = " + patternFormat(rms, "#.####") + ")";
}

} // namespace velmora
