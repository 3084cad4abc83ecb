#include "fake_script.h"

namespace velmora::fake {

namespace {

std::vector<Step> values()
{
    std::vector<Step> s;
    s.push_back({true, r4(0.5), r8(-0.25), r8(12.5)});
    s.push_back({false, {}, {}, r4(12.25)});
    s.push_back({true, text("0.25"), text("-1.5"), empty()});     // text numbers; empty is 0
    s.push_back({true, text("abc"), r4(0.1), r8(11)});             // X is not a number
    s.push_back({true, empty(), r8(0.75), text("abc")});           // empty X is 0; no temperature
    s.push_back({true, r8(1e300), r8(0.5), r8(10)});               // too large for single precision
    s.push_back({true, fault("The guider is not calibrated"), r8(0.5), r8(10)});
    s.push_back({true, r4(0.3), fault("The guide camera is not connected"), fault("No cooler")});
    s.push_back({true, r8(-0.6), r4(0.2), r8(9.5), text("True")});
    s.push_back({true, r8(0.9), r8(-0.9), r8(9.5), text("-1")});
    s.push_back({true, r8(0.1), r8(0.1), r8(9.5), text("abc")});   // a flag that is no Boolean
    s.push_back({false, {}, {}, text("8.75")});
    s.push_back({true, r4(-0.125), text(" 2.5 "), r8(8)});
    return s;
}

std::vector<Step> night()
{
    std::vector<Step> s;
    for (int k = 0; k < 30; ++k)
        s.push_back({true, r8(0.01 * k), r4(-0.02 * k), r8(5 - 0.1 * k)});
    s[kExitStep].exitServer = true;
    return s;
}

// Single, double and text values alike, as the imaging program may give them.
std::vector<Step> shortRecording()
{
    return {
        {true, r8(0.5), r4(-0.25), r8(12.5)},     {true, r4(1.125), r8(-0.75), r8(12.25)},
        {true, text("-2.5"), text("0.375"), r4(12)}, {true, r8(0.0625), r8(3.25), r8(11.75)},
        {true, r4(-1), r4(0.875), r8(11.5)},       {true, r8(0.3), r8(-0.1), r8(11.5)},
    };
}

} // namespace

const std::vector<Step> &script(int number)
{
    static const std::vector<Step> scripts[] = {values(), night(), shortRecording()};
    return scripts[number >= 0 && number <= kShortRecording ? number : 0];
}

} // namespace velmora::fake
