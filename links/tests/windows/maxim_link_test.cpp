// The Windows link under Wine, against the fake imaging program in process and out of process.
#include "maxim_link_win.h"

#include "automation_value.h"
#include "fake_script.h"
#include "fakes.h"
#include "tracking_engine.h"

#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace velmora;
using Server = MaximOptions::Server;

namespace {

// {26819E05-F8BA-11D2-AA9C-444553540000}
const CLSID kClass = {0x26819E05, 0xF8BA, 0x11D2, {0xAA, 0x9C, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

DWORD contextOf(Server server)
{
    return server == Server::InProcess ? CLSCTX_INPROC_SERVER : CLSCTX_LOCAL_SERVER;
}

/// The test's own object of the fake, through which it moves the script along. After the
/// out-of-process server exited, the next step starts it again.
class FakeControl {
public:
    FakeControl(Server server, int script) : m_server(server), m_script(script) {}
    ~FakeControl() { release(); }

    // Creates the object on first use and again after an exit step, and selects the script each
    // time, because a server that has just started serves none yet. A failed ASSERT leaves only
    // this function, not the test that called it.
    void go(int step)
    {
        if (!m_object) {
            ASSERT_TRUE(SUCCEEDED(CoCreateInstance(kClass, nullptr, contextOf(m_server), IID_IDispatch,
                                                   reinterpret_cast<void **>(&m_object))));
            ASSERT_EQ(put(fake::SelectScript, m_script), S_OK);
        }
        const HRESULT hr = put(fake::GoToStep, step);
        // Reaching this step ends the server process inside the call, so here a failed put is the
        // expected result. In process there is nothing to end, and the step must answer S_OK like
        // the others.
        if (fake::script(m_script)[std::size_t(step)].exitServer && m_server == Server::OutOfProcess) {
            ASSERT_TRUE(serverIsGone(hr)) << std::hex << hr;
            // The proxy of the dead server is of no more use; with m_object null, the next go()
            // starts the server again.
            release();
            return;
        }
        ASSERT_EQ(hr, S_OK);
    }
    // Needs an object: call go() first, and not straight after a step at which the server exited.
    HRESULT put(int id, long value)
    {
        // VT_I4 owns no memory, so the argument needs no VariantClear after the call.
        VARIANT arg;
        arg.vt = VT_I4;
        arg.lVal = value;
        // Automation wants the new value of a property put as a named argument with this
        // identifier.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS params{&arg, &named, 1, 1};
        return m_object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr, nullptr);
    }
    long get(int id)
    {
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        const HRESULT hr = m_object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        // -1 stands for a failed call or another type, which no expected count can equal.
        return SUCCEEDED(hr) && result.vt == VT_I4 ? result.lVal : -1;
    }

private:
    // Clearing the pointer lets the destructor run after an earlier release without releasing
    // twice.
    void release()
    {
        if (m_object)
            m_object->Release();
        m_object = nullptr;
    }
    Server m_server;
    int m_script;
    IDispatch *m_object = nullptr;
};

/// The value an automation client gets for what the fake serves; empty when it raises.
std::optional<automation::Value> clientValue(const fake::Value &v)
{
    switch (v.kind) {
    case fake::Kind::Empty: return 0.0; // empty is 0 (or False) to a client
    case fake::Kind::Bool: return v.number != 0;
    // Narrowed to single precision first, as the wire does: 0.1 comes back as about 0.100000001,
    // not as the double 0.1.
    case fake::Kind::R4: return double(float(v.number));
    case fake::Kind::R8: return v.number;
    case fake::Kind::Text: return std::string(v.text);
    case fake::Kind::Fault: break;
    }
    // Only a Fault gets here; the caller builds the error text from the same served value.
    return std::nullopt;
}

// The source follows in brackets because it is not "MaxIm" itself; the failure text test below
// shows both forms.
std::string faultText(const fake::Value &v)
{
    return std::string("MaxIm reported an error: ") + v.text + " (Fake imaging program)";
}

/// The same script as a plain scripted link: no COM at all, the client's conversions by hand.
class ScriptLink : public Link {
public:
    // Keeps a reference, which stays valid because the scripts are static.
    explicit ScriptLink(int script) : m_steps(fake::script(script)) {}
    // Must come before the first poll() or temperature(), since m_step is null until then.
    void go(int step)
    {
        m_step = &m_steps[std::size_t(step)];
        m_raised = m_step->fresh;
    }
    OpenResult open() override { return OpenResult::ok(); }
    PollResult poll() override
    {
        const bool raised = m_raised;
        // Cleared before anything is checked, so a step is read at most once: a fault, a bad flag
        // or a bad X uses up the measurement just as a good one does.
        m_raised = false;
        if (!raised)
            return PollResult::notReady();
        // The flag is judged before X and Y are looked at: a fault first, then a value that is no
        // Boolean, then a plain False, which is no error but only means nothing is ready.
        const std::optional<automation::Value> ready = clientValue(m_step->ready);
        if (!ready)
            return PollResult::failed(faultText(m_step->ready));
        const std::optional<bool> flag = automation::toBool(*ready);
        if (!flag)
            return PollResult::failed(unusable::ReadinessFlag);
        if (!*flag)
            return PollResult::notReady();
        double errors[2] = {0, 0};
        const fake::Value *served[2] = {&m_step->x, &m_step->y};
        const char *notANumber[2] = {unusable::XError, unusable::YError};
        // X comes before Y and the first bad value ends the poll. In step 7 of script 0, X is a
        // good 0.3, so the fault of Y is the one reported.
        for (int k = 0; k < 2; ++k) {
            const std::optional<automation::Value> value = clientValue(*served[k]);
            if (!value)
                return PollResult::failed(faultText(*served[k]));
            // Too large for single precision counts as not a number: 1e300 fits the double but
            // gives no float here.
            const std::optional<float> error = automation::toSingle(*value);
            if (!error)
                return PollResult::failed(notANumber[k]);
            errors[k] = *error;
        }
        return PollResult::measured({errors[0], errors[1]});
    }
    std::optional<double> temperature() override
    {
        // A fault and a text such as "abc" both end as no temperature, without an error. The
        // raised flag plays no part, so it can be read on a step without a measurement.
        const std::optional<automation::Value> value = clientValue(m_step->temperature);
        return value ? automation::toDouble(*value) : std::nullopt;
    }
    std::string describe() const override { return "MaxIm"; }

private:
    const std::vector<fake::Step> &m_steps;
    const fake::Step *m_step = nullptr;
    bool m_raised = false;
};

/// What the engine made of a recording: every effect, every status, every stored row.
struct Recording {
    test::EffectLog effects;
    std::vector<std::string> statuses;
    std::vector<std::array<float, 3>> rows;
};

/// Opens the link, starts a recording and runs one tick per step, 0.25 s apart; `serve` puts
/// the step in place before its tick and `seconds` is the link's clock.
Recording record(Link &link, int steps, const std::function<void(int)> &serve, double &seconds)
{
    // Declared first so that it outlives the view and the sound, which are given its effects log.
    Recording out;
    test::ManualClock clock;
    test::RecordingView view(out.effects);
    test::RecordingSound sound(out.effects);
    TrackingEngine engine(link, clock, sound, view, "ae35.wav", "sorry.wav");
    const OpenResult opened = engine.openLink();
    EXPECT_TRUE(opened) << opened.error;
    engine.startUpInitialise();
    engine.startRecording();
    for (int step = 0; step < steps; ++step) {
        // The step has to be in place before its tick, and both clocks move by the same 0.25 s, so
        // that four ticks make one second for the engine and for the link.
        serve(step);
        clock.now += 0.25f;
        seconds += 0.25;
        engine.tick();
    }
    out.statuses = view.linkProblems;
    const SampleTable &table = engine.sampleTable();
    // Rows of the sample table are counted from 1, so the last one is sampleCount itself.
    for (int row = 1; row <= engine.recording().sampleCount; ++row)
        out.rows.push_back({table.at(row, SampleTable::XError), table.at(row, SampleTable::YError),
                            table.at(row, SampleTable::Sequence)});
    return out;
}

/// Every test runs in a single-threaded apartment, as the program's user-interface thread.
class MaximLinkTest : public ::testing::TestWithParam<Server> {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    // A test's local objects are destroyed before TearDown, so the COM objects they hold are
    // released while the apartment still exists.
    void TearDown() override { CoUninitialize(); }
};

std::string serverName(const ::testing::TestParamInfo<Server> &info)
{
    return info.param == Server::InProcess ? "InProcess" : "OutOfProcess";
}

} // namespace

// Records script 0 twice, over COM and over ScriptLink, and expects equal results. The literal
// rows and statuses after that catch a mistake that both ways would share.
TEST_P(MaximLinkTest, EngineRecordsWhatItRecordsOverAScriptedLink)
{
    const int steps = int(fake::script(0).size());
    double seconds = 0;
    FakeControl control(GetParam(), 0);
    // record() serves step 0 once more before its first tick, so this early call costs no
    // measurement.
    control.go(0); // the server runs before the link opens, as the start-up prompt asks
    MaximLink link({GetParam()}, [&seconds] { return seconds; });
    const Recording overCom = record(link, steps, [&control](int step) { control.go(step); }, seconds);
    EXPECT_EQ(control.get(fake::SwitchPuts), 2); // 10 and 33, each by a named property put

    double unused = 0;
    ScriptLink scripted(0);
    const Recording reference = record(scripted, steps, [&scripted](int step) { scripted.go(step); }, unused);

    EXPECT_EQ(overCom.effects, reference.effects);
    EXPECT_EQ(overCom.statuses, reference.statuses);
    EXPECT_EQ(overCom.rows, reference.rows);

    // The script's rules, seen in the recording itself.
    const std::vector<std::array<float, 3>> rows = {
        {0.5f, -0.25f, 1},   {0.25f, -1.5f, 1}, {0, 0.75f, 1},      {-0.6f, 0.2f, 1},
        {0.9f, -0.9f, 1},    {-0.125f, 2.5f, 1},
    };
    // Six of the 13 steps leave a row: 0, 2, 4, 8, 9 and 12. Steps 1 and 11 are not fresh, 3 and 5
    // have an unusable X, 6 and 7 raise faults, and 10 has a bad flag.
    EXPECT_EQ(overCom.rows, rows);
    const std::vector<std::string> statuses = {
        "the guider gave an X error that is not a number", // "abc"
        "",
        "the guider gave an X error that is not a number", // too large for single precision
        "MaxIm reported an error: The guider is not calibrated (Fake imaging program)",
        "MaxIm reported an error: The guide camera is not connected (Fake imaging program)",
        "",
        "the guider gave a readiness flag that is not True or False",
        "",
    };
    // A status is listed when it changes, not at every tick: the good step 8 adds an empty text,
    // and the good step 9 after it adds nothing.
    EXPECT_EQ(overCom.statuses, statuses);
}

TEST(MaximLinkOutOfProcess, ServerThatDiesAndReturnsCostsOnlyTheGap)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        // The inner block makes the link and the control release their objects before
        // CoUninitialize.
        const int steps = int(fake::script(1).size());
        double seconds = 0;
        FakeControl control(Server::OutOfProcess, 1);
        control.go(0);
        MaximLink link({Server::OutOfProcess}, [&seconds] { return seconds; });
        std::vector<std::string> seen; // the link's own status after each tick
        const Recording night = record(link, steps, [&](int step) {
            control.go(step);
            // Taken before the tick of this step, so entry k holds the status that tick k - 1 left
            // behind.
            seen.push_back(link.statusText());
        }, seconds);

        // The server exits at the tick of kExitStep and the link waits 1 s (four ticks here)
        // before creating the object again: only those four ticks' measurements are missing.
        std::vector<std::array<float, 3>> rows;
        // Steps 10 to 13 are left out, so 26 of the 30 measurements remain.
        for (int k = 0; k < steps; ++k)
            if (k < fake::kExitStep || k >= fake::kExitStep + 4)
                rows.push_back({float(0.01 * k), float(-0.02 * k), 1});
        ASSERT_EQ(night.rows.size(), rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(night.rows[r][std::size_t(c)], rows[r][std::size_t(c)], 0.0006) << r;
        EXPECT_EQ(link.reconnections(), 1);
        // The count starts afresh with the new process, so it is 2 and not 4.
        EXPECT_EQ(control.get(fake::SwitchPuts), 2); // set again on the new server's object
        ASSERT_GE(night.statuses.size(), 2u);
        EXPECT_EQ(night.statuses[0], "MaxIm closed, reconnecting in 1 s");
        EXPECT_EQ(night.statuses.back(), "");
        // Entry 11 shows the state after tick 10, at which the server exited; entry 15 below shows
        // it after tick 14, the first one connected again.
        EXPECT_EQ(seen[fake::kExitStep + 1], "MaxIm closed, reconnecting in 1 s");
        EXPECT_EQ(seen[fake::kExitStep + 5], "");
    }
    CoUninitialize();
}

TEST(MaximLinkInProcess, WaitsLongerAfterEachFailedRecreation)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        double seconds = 0;
        FakeControl control(Server::InProcess, 1);
        control.go(0);
        // The two numbers are the first and the longest wait in seconds, as the attempts below
        // show.
        MaximLink link({Server::InProcess, 1, 4}, [&seconds] { return seconds; });
        ASSERT_TRUE(link.open());
        ASSERT_NE(link.poll().kind(), PollResult::Kind::Failed);
        ASSERT_EQ(control.put(fake::SetDown, 1), S_OK);

        // Polled every 0.5 s: the attempts come 1, 2, 4 and then 4 s apart.
        std::vector<double> attempts;
        std::string firstFailure;
        // Taken after open(), so that only the attempts to create the object again are counted.
        int created = link.creationAttempts();
        for (int tick = 0; tick < 30; ++tick) {
            const PollResult r = link.poll();
            EXPECT_EQ(r.kind(), PollResult::Kind::Failed);
            if (tick == 0)
                firstFailure = r.error();
            if (link.creationAttempts() != created) {
                attempts.push_back(seconds);
                created = link.creationAttempts();
            }
            // Advanced after the poll, so an attempt is noted with the time its poll saw. The 30
            // polls cover 0 to 14.5 s.
            seconds += 0.5;
        }
        EXPECT_EQ(firstFailure, "MaxIm closed, reconnecting in 1 s");
        // The waits add up from 0: 1, then 1 + 2 = 3, then 3 + 4 = 7, then 7 + 4 = 11, because the
        // wait stops doubling at 4 s. The next attempt would fall at 15 s, after the last poll.
        EXPECT_EQ(attempts, (std::vector<double>{1, 3, 7, 11}));
        EXPECT_EQ(link.statusText(), "MaxIm closed, reconnecting now (MaxIm could not be started)");

        ASSERT_EQ(control.put(fake::SetDown, 0), S_OK);
        // Moves the clock from 15 s to 17 s, past the time of the next attempt, so a single poll
        // is enough to reconnect.
        seconds += 2;
        const PollResult back = link.poll();
        EXPECT_NE(back.kind(), PollResult::Kind::Failed) << back.error();
        // Only the success counts, not the four failed attempts before it.
        EXPECT_EQ(link.reconnections(), 1);
        EXPECT_EQ(link.statusText(), "");
        // In process the count goes on across objects: two puts at open() and two after the
        // reconnection.
        EXPECT_EQ(control.get(fake::SwitchPuts), 4); // the switches, set again on the new object
    }
    CoUninitialize();
}

INSTANTIATE_TEST_SUITE_P(Servers, MaximLinkTest, ::testing::Values(Server::InProcess, Server::OutOfProcess),
                         serverName);

TEST(AutomationFailureText, TellsTheUserWhatWentWrong)
{
    const struct {
        HRESULT hr;
        const char *source, *description;
        long code;
        const char *words;
    } cases[] = {
        {REGDB_E_CLASSNOTREG, "", "", 0, "MaxIm is not installed (its automation object is not registered)"},
        {CO_E_SERVER_EXEC_FAILURE, "", "", 0, "MaxIm could not be started"},
        {RPC_E_DISCONNECTED, "", "", 0, "MaxIm closed"},
        {HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), "", "", 0, "MaxIm closed"},
        {RPC_E_CALL_REJECTED, "", "", 0, "MaxIm is busy and did not take the request (is a dialog box open in MaxIm?)"},
        {RPC_E_CALL_CANCELED, "", "", 0, "MaxIm did not answer in time"},
        {DISP_E_MEMBERNOTFOUND, "", "", 0, "this version of MaxIm does not have the property asked for"},
        {DISP_E_EXCEPTION, "MaxIm", "Camera error", 0, "MaxIm reported an error: Camera error"},
        {DISP_E_EXCEPTION, "Guider", "Star lost", 5, "MaxIm reported an error: Star lost (Guider)"},
        {DISP_E_EXCEPTION, "", "", long(E_OUTOFMEMORY), "MaxIm reported an error: "},
    };
    for (const auto &c : cases) {
        const std::string text = automationFailureText(c.hr, c.source, c.description, c.code);
        // rfind from position 0 tests for a prefix, so only the beginning of the text is fixed.
        EXPECT_EQ(text.rfind(c.words, 0), 0u) << text; // Windows's own words may follow
    }
    // An exception without a description falls back on the code it carries, shown in hexadecimal.
    EXPECT_NE(automationFailureText(DISP_E_EXCEPTION, "", "", long(E_OUTOFMEMORY)).find("[0x8007000E]"),
              std::string::npos);
    EXPECT_NE(automationFailureText(E_FAIL, "", "", 0).find("0x80004005"), std::string::npos);
    EXPECT_TRUE(serverIsGone(RPC_E_SERVER_DIED));
    // An exception is an answer from a server that still runs, so it must not count as a lost
    // connection.
    EXPECT_FALSE(serverIsGone(DISP_E_EXCEPTION));
}

TEST(AutomationValue, TheReferenceFollowsTheAutomationRules)
{
    using namespace automation;
    EXPECT_EQ(toBool(true), true);
    EXPECT_EQ(toBool(0.0), false);
    // Any number but 0 is True, not just the -1 that Automation itself uses.
    EXPECT_EQ(toBool(-1.0), true);
    EXPECT_EQ(toBool(std::string("True")), true);
    EXPECT_EQ(toBool(std::string("maybe")), std::nullopt);
    EXPECT_EQ(toBool(Value{}), std::nullopt);
    EXPECT_EQ(toSingle(0.25), 0.25f);
    EXPECT_EQ(toSingle(std::string(" -1.5 ")), -1.5f);
    EXPECT_EQ(toSingle(1e300), std::nullopt);
    // Automation's True is -1 as a number, unlike the 1 of C++.
    EXPECT_EQ(toDouble(true), -1.0);
    EXPECT_EQ(toDouble(std::string("abc")), std::nullopt);
}
