/*
 * Checks one typed scale setting, refills its box and stores the accepted value. The text must be
 * a number, then lie in its field's range. Height keeps its fraction, while width and start are
 * cut to whole numbers and stored here only for the Y graph.
 */
#include "scale_entry.h"

#include "numbers.h"

#include <cmath>

namespace velmora {

namespace {

double &settingOf(GraphScale &scale, ScaleField field)
{
    switch (field) {
    case ScaleField::Width: return scale.width;
    case ScaleField::Height: return scale.height;
    case ScaleField::Start: break;
    }
    return scale.start;
}

bool inRange(ScaleField field, double v, int sampleCount)
{
    switch (field) {
    case ScaleField::Width: return v >= 1 && v <= 15000;
    case ScaleField::Height: return v >= 0.01 && v <= 100;
    case ScaleField::Start: break;
    }
    // With a sample count of 0 every start is rejected.
    return v >= 1 && v <= sampleCount;
}

std::string rangeMessage(ScaleField field, int sampleCount)
{
    switch (field) {
    // The accepted range starts at 1; the message has always said 0.
    case ScaleField::Width: return "Please enter a number between 0 and 15000";
    case ScaleField::Height: return "Please enter a number between 0.01 and 100";
    case ScaleField::Start: break;
    }
    return "Please enter a number between 1 and " + plainNumberText(sampleCount) + " ";
}

} // namespace

ScaleCheck checkScaleEntry(Graph graph, ScaleField field, const std::string &boxText, GraphScale &scale, int sampleCount)
{
    double &setting = settingOf(scale, field);
    ScaleCheck check;
    // Leaves before any commit, so the setting keeps its value.
    if (!isNumeric(boxText)) {
        check.message = ScaleMessage{"Please enter a number", "Need a Number"};
        check.boxText = plainNumberText(setting);
        return check;
    }

    double v = leadingNumber(boxText);
    if (!inRange(field, v, sampleCount)) {
        check.message = ScaleMessage{rangeMessage(field, sampleCount), "Need an entry"};
        check.boxText = plainNumberText(setting);
        // Read back from the refilled box, so the steps below work on the number shown.
        v = leadingNumber(*check.boxText);
    }

    if (field == ScaleField::Height) {
        setting = v;
        return check;
    }
    // An accepted 12.7 shows as 12 for both graphs, but for X the setting itself stays untouched.
    const double whole = std::floor(v);
    if (graph == Graph::Y)
        setting = whole;
    check.boxText = plainNumberText(whole);
    return check;
}

} // namespace velmora
