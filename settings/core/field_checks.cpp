/*
 * Holds one table of rules for the eleven Setup boxes and the checks that run on it. A typed text
 * goes through checkField, which gives back the text to show and perhaps a message, and
 * commitAtOnce then stores it for the fields that take effect at once. Fields from a settings file
 * go through fieldFromFileProblem, which applies the same bounds but words its reasons
 * differently.
 */
#include "field_checks.h"

#include "numbers.h"

namespace velmora {

namespace {
constexpr const char *Between0And20 = "Please enter a number between 0 and 20";
constexpr const char *Between0AndMinus20 = "Please enter a number between 0 and -20";
} // namespace

const std::array<FieldRule, 11> &fieldRules()
{
    using S = LiveSettings;
    using C = CommitAtOnce;
    // The messages of sequence_delay and arcsec_pix name 0 as their lowest value although
    // 1 and 0.01 are the real bounds; the messages are the program's texts as users know them.
    const AxisNames &camera = axisNames(GuideAxes::Camera);
    // Built once, on the first call, and shared by reference afterwards. The rows follow the order
    // of ConfigBox, and each points at the member of LiveSettings that its box stands for.
    // Captions of the axis fields are the camera ones here; fieldCaption swaps them.
    static const std::array<FieldRule, 11> rules{{
        {CfgAbortDelay, "abortdelay", "Alert only after guider iteration #", "valid_abortdelay", &S::abort_delay, 0,
         10000, "Please enter a number between 0 and 10000", true, C::Nothing},
        {CfgDevCount, "dev_count", "Number of Deviations before alert", "valid_dev_count", &S::dev_count, 0, 100,
         "Please enter a number between 0 and 100", true, C::Nothing},
        {CfgMinusDev, "minus_dev", camera.x.minusDeviation, "valid_minus_dev", &S::minus_dev, -20, 0,
         Between0AndMinus20, true, C::Nothing},
        {CfgPlusDev, "plus_dev", camera.x.plusDeviation, "valid_plus_dev", &S::plus_dev, 0, 20, Between0And20,
         true, C::Nothing},
        {CfgSequenceDelay, "sequence_delay", "Sequence Delay", "valid_seq_delay", &S::user_set_delay, 1, 1000,
         "Please enter a number between 0 and 1000", true, C::SequenceDelayText},
        {CfgTimerInterval, "timer_interval", "Timer Interval", "valid_timer_interval", &S::timer_interval, 100, 6000,
         "Please enter a number between 100 and 6000", true, C::Nothing},
        {CfgXAbort, "x_abort", camera.x.rmsThreshold, "valid_x_abort", &S::x_abort, 0, 20, Between0And20, true,
         C::Nothing},
        {CfgYMinusDev, "y_minus_dev", camera.y.minusDeviation, "valid_y_minus_dev", &S::y_minus_dev, -20, 0,
         Between0AndMinus20, true, C::Nothing},
        {CfgYPlusDev, "y_plus_dev", camera.y.plusDeviation, "valid_y_plus_dev", &S::y_plus_dev, 0, 20,
         Between0And20, true, C::Nothing},
        {CfgYAbort, "y_abort", camera.y.rmsThreshold, "valid_y_abort", &S::y_abort, 0, 20, Between0And20, true,
         C::Nothing},
        {CfgArcsecPix, "arcsec_pix", "arcsec/pixel", "valid_arcsec", &S::arcsecperpixel, 0.01, 100,
         "Please enter a number between 0 and 100", false, C::ArcsecNumber},
    }};
    return rules;
}

// Only the six fields that belong to an axis change their caption with the axes; the others keep
// the one in their rule.
const char *fieldCaption(const FieldRule &rule, const AxisNames &names)
{
    switch (rule.box) {
    case CfgMinusDev: return names.x.minusDeviation;
    case CfgPlusDev: return names.x.plusDeviation;
    case CfgXAbort: return names.x.rmsThreshold;
    case CfgYMinusDev: return names.y.minusDeviation;
    case CfgYPlusDev: return names.y.plusDeviation;
    case CfgYAbort: return names.y.rmsThreshold;
    default: return rule.caption;
    }
}

// A refused text is replaced by the live value, so the box falls back to what is in force. With
// 150 in dev_count, whose upper bound is 100, the result has the range message and the live text,
// and numeric stays true. A text that is no number returns early with numeric false.
FieldCheck checkField(const FieldRule &rule, std::string_view text, const LiveSettings &live)
{
    const std::string liveText = (live.*rule.live).text();
    if (!isNumeric(text))
        return {FieldMessage{"Please enter a number", "Need a Number"}, liveText, false};

    FieldCheck check;
    check.numeric = true;
    check.text = std::string(text);
    const double value = leadingNumber(text);
    // Both bounds are themselves allowed: 1 passes in sequence_delay, while 0 brings up the
    // message.
    if (value < rule.lower || value > rule.upper) {
        check.message = FieldMessage{rule.rangeMessage, "Need an entry"};
        check.text = liveText;
    }
    // Runs after the range check, so it also tidies a live text put back above. arcsec_pix has
    // this off and keeps its text as typed.
    if (rule.normalise)
        check.text = plainNumberText(leadingNumber(check.text));
    return check;
}

// An empty result means that the field may be used. Otherwise the reason gives the value and both
// bounds, as in "25 is outside 0 to 20" for x_abort.
std::string fieldFromFileProblem(const FieldRule &rule, std::string_view field)
{
    if (!isNumeric(field))
        return "not a number";
    const double value = leadingNumber(field);
    if (value < rule.lower || value > rule.upper)
        return plainNumberText(value) + " is outside " + plainNumberText(rule.lower) + " to "
               + plainNumberText(rule.upper);
    return {};
}

// Does no checking of its own, so the text has to be checked beforehand. The sequence delay is
// stored as text and arcsec_pix as a number; for the other fields the live settings stay as they
// are.
void commitAtOnce(const FieldRule &rule, const std::string &text, LiveSettings &live)
{
    switch (rule.commit) {
    case CommitAtOnce::Nothing:
        break;
    case CommitAtOnce::SequenceDelayText:
        live.user_set_delay = text;
        break;
    case CommitAtOnce::ArcsecNumber:
        live.arcsecperpixel = leadingNumber(text);
        break;
    }
}

} // namespace velmora
