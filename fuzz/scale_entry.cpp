// The graph scale dialogs' checks: an accepted entry lies within its field's bounds and reads
// as the C library reads it; what either dialog commits is a valid setting, and a box text it
// leaves reads as what was committed.
#include "fuzz_check.h"
#include "numbers.h"
#include "reference_number.h"
#include "scale_entry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace velmora;
using namespace velmora::fuzz;

namespace {

double setting(const GraphScale &scale, ScaleField field)
{
    return field == ScaleField::Width ? scale.width : field == ScaleField::Height ? scale.height : scale.start;
}

bool inBounds(ScaleField field, double v, int sampleCount)
{
    switch (field) {
    case ScaleField::Width: return v >= 1 && v <= 15000;
    case ScaleField::Height: return v >= 0.01 && v <= 100;
    case ScaleField::Start: break;
    }
    return v >= 1 && v <= sampleCount;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const Graph graph = input.ConsumeBool() ? Graph::X : Graph::Y;
    const auto field = ScaleField(input.ConsumeIntegralInRange<int>(0, 2));
    const int sampleCount = input.ConsumeIntegralInRange<int>(0, 15000);
    GraphScale scale; // the settings a rejected entry falls back to: start-up ones, or valid others
    if (input.ConsumeBool()) {
        scale.width = input.ConsumeIntegralInRange<int>(1, 15000);
        scale.height = input.ConsumeFloatingPointInRange<double>(0.01, 100);
        scale.start = input.ConsumeIntegralInRange<int>(1, std::max(sampleCount, 1));
    }
    const std::string text = input.ConsumeRemainingBytesAsString();

    const GraphScale before = scale;
    const ScaleCheck check = checkScaleEntry(graph, field, text, scale, sampleCount);
    const double committed = setting(scale, field);
    if (!isNumeric(text)) {
        FUZZ_CHECK(check.message && check.message->title == "Need a Number", text);
    } else {
        const double value = leadingNumber(text);
        const std::optional<double> reference = strtodValue(text);
        FUZZ_CHECK(reference && sameReading(value, *reference), text);
        FUZZ_CHECK(check.message.has_value() == !inBounds(field, value, sampleCount), text);
        if (!check.message) {
            const double expected = field == ScaleField::Height ? value : std::floor(value);
            const bool commits = field == ScaleField::Height || graph == Graph::Y;
            FUZZ_CHECK(committed == (commits ? expected : setting(before, field)), text);
            if (check.boxText)
                FUZZ_CHECK(leadingNumber(*check.boxText) == expected, *check.boxText);
        }
    }
    // Only the checked field may change; a committed value is whole where the field is whole.
    for (ScaleField other : {ScaleField::Width, ScaleField::Height, ScaleField::Start}) {
        if (other != field)
            FUZZ_CHECK(setting(scale, other) == setting(before, other), text);
    }
    if (field != ScaleField::Height)
        FUZZ_CHECK(committed == std::floor(committed), text);
    if (check.message && check.boxText)
        FUZZ_CHECK(isNumeric(*check.boxText), *check.boxText);
    return 0;
}
