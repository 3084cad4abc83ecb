// The Setup boxes' checks: an accepted entry lies within its box's bounds, reads as the C
// library reads it, and leaves a box text that reads as the same accepted value; a rejected
// entry leaves the live setting's text.
#include "field_checks.h"
#include "fuzz_check.h"
#include "numbers.h"
#include "reference_number.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

using namespace velmora;
using namespace velmora::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const FieldRule &rule = fieldRules()[input.ConsumeIntegralInRange<std::size_t>(0, 10)];
    LiveSettings live = LiveSettings::startUp();
    // The live setting a rejected entry falls back to: the start-up value, or a text from a file.
    if (input.ConsumeBool())
        live.*rule.live = LiveValue(input.ConsumeRandomLengthString(40));
    const std::string text = input.ConsumeRemainingBytesAsString();

    const FieldCheck check = checkField(rule, text, live);
    FUZZ_CHECK(check.numeric == isNumeric(text), text);
    if (!check.numeric) {
        FUZZ_CHECK(check.message && check.message->title == "Need a Number", text);
        FUZZ_CHECK(check.text == (live.*rule.live).text(), text);
        return 0;
    }
    const double value = leadingNumber(text);
    const std::optional<double> reference = strtodValue(text);
    FUZZ_CHECK(reference && sameReading(value, *reference), text);

    const bool inBounds = value >= rule.lower && value <= rule.upper;
    FUZZ_CHECK(check.message.has_value() == !inBounds, text);
    if (!inBounds) {
        FUZZ_CHECK(check.message->title == "Need an entry" && check.message->text == rule.rangeMessage, text);
        const std::string liveText = (live.*rule.live).text();
        FUZZ_CHECK(check.text == (rule.normalise ? plainNumberText(leadingNumber(liveText)) : liveText), text);
        return 0;
    }
    // The box keeps the accepted value: as typed, or in its plain form.
    const double kept = leadingNumber(check.text);
    FUZZ_CHECK(kept >= rule.lower && kept <= rule.upper, check.text);
    FUZZ_CHECK(rule.normalise ? check.text == plainNumberText(value) : check.text == text, check.text);
    FUZZ_CHECK(closeTo(kept, value, 1e-14), check.text);

    LiveSettings committed = live;
    commitAtOnce(rule, check.text, committed);
    if (rule.commit == CommitAtOnce::ArcsecNumber)
        FUZZ_CHECK(committed.arcsecperpixel.number() == kept, check.text);
    if (rule.commit == CommitAtOnce::SequenceDelayText)
        FUZZ_CHECK(committed.user_set_delay.text() == check.text, check.text);
    return 0;
}
