#pragma once

#include <vector>

/// What the fake imaging program answers, one step per polling tick of a test: shared by the
/// fake automation servers and the tests that compare the COM link with a scripted link.
namespace velmora::fake {

// {26819E05-F8BA-11D2-AA9C-444553540000}, the imaging program's class.
#define VELMORA_FAKE_CLASS_TEXT L"{26819E05-F8BA-11D2-AA9C-444553540000}"

/// Dispatch identifiers that only tests use, to drive the fake.
enum Control {
    SelectScript = 900, ///< put: the script to serve; no measurement yet, server up
    GoToStep = 901,     ///< put: the step to serve now; its measurement, if fresh, is raised
    SwitchPuts = 902,   ///< get: puts of 10 and 33 this server received
    SetDown = 903,      ///< put: True makes every object fail as disconnected and refuses new ones
    Creations = 904,    ///< get: objects asked for, refused ones included
};

enum class Kind { Empty, Bool, R4, R8, Text, Fault };

/// One value as the server gives it; a Fault raises an exception with `text` as description.
struct Value {
    Kind kind = Kind::Empty;
    double number = 0;
    const char *text = "";
};

constexpr Value empty() { return {}; }
constexpr Value boolean(bool b) { return {Kind::Bool, b ? 1.0 : 0.0, ""}; }
constexpr Value r4(double v) { return {Kind::R4, v, ""}; }
constexpr Value r8(double v) { return {Kind::R8, v, ""}; }
constexpr Value text(const char *t) { return {Kind::Text, 0, t}; }
constexpr Value fault(const char *description) { return {Kind::Fault, 0, description}; }

/// The exception's source and code a Fault carries.
constexpr const char *kFaultSource = "Fake imaging program";
constexpr long kFaultCode = 0x80040201L;

struct Step {
    bool fresh = false;               ///< a new measurement: 28 and 52 read `ready` once
    Value x, y;                       ///< 50 and 51
    Value temperature = r8(12.5);     ///< 20
    Value ready = boolean(true);      ///< what the raised flags read
    bool exitServer = false;          ///< the server process ends when this step is reached
};

/// Script 0: every kind of value and fault; script 1: a night of measurements whose server
/// exits at `kExitStep`; script 2: a short recording (the values of
/// links/tests/data/short-recording.txt), for the whole program.
const std::vector<Step> &script(int number);
constexpr int kExitStep = 10;
constexpr int kShortRecording = 2;

/// The environment variable that makes a fresh server serve a script by itself, as the whole
/// program's test needs: each measurement is raised when the previous one has been read, and
/// after the last one no more come.
constexpr const char *kSelfRunningScript = "VELMORA_FAKE_SCRIPT";

} // namespace velmora::fake
