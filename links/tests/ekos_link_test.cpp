// The Ekos link against a fake Ekos guide module on a private session bus.
#include "ekos_link.h"

#include "fake_ekos.h"
#include "fakes.h"
#include "numbers.h"
#include "private_bus.h"
#include "tracking_engine.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace velmora;

namespace {

// Set in main() before the tests run; fastOptions() and the fake KStars of a Rig take the bus
// address from it.
test::PrivateBus *bus = nullptr;

// State numbers for the fake's state(): 13 and 14 show up in guiderState(), while 12 leaves it
// empty.
constexpr int Guiding = 12, Suspended = 13, Reacquire = 14;

EkosOptions fastOptions()
{
    EkosOptions options;
    options.busAddress = bus->address;
    options.moduleRetryMs = 100;
    return options;
}

/// The link, a tracking engine polling it with pixel scaling on at 1.5 arcsec/pixel, and KStars.
struct Rig {
    double now = 0;
    test::FakeKStars kstars{bus->address};
    test::EffectLog log;
    test::RecordingView view{log};
    test::RecordingSound sound{log};
    test::ManualClock clock;
    std::unique_ptr<TrackingEngine> engine;
    // The second callback looks the engine up when it is called, because the engine is built in
    // the constructor's body, after the link. The link must not ask for the scale before that.
    EkosLink link{fastOptions(), [this] { return now; },
                  [this] { return engine->settings().arcsecperpixel.number(); }};

    Rig()
    {
        engine = std::make_unique<TrackingEngine>(link, clock, sound, view, "rms.wav", "dev.wav");
        engine->startUpInitialise();
        engine->editSettings().pixel_scale = 1;
        engine->editSettings().arcsecperpixel = 1.5;
    }
    // Moves both time sources on by one second: the link reads `now` for the age of a state, and
    // the engine is given `clock`.
    void tick()
    {
        clock.now += 1;
        now += 1;
        engine->tick();
    }
    /// The rows of the recording, as (X, Y).
    std::vector<std::pair<float, float>> rows() const
    {
        std::vector<std::pair<float, float>> out;
        // Rows in the sample table are counted from 1, so sampleCount() itself is the last one.
        for (int row = 1; row <= engine->sampleCount(); ++row)
            out.emplace_back(engine->sampleTable().at(row, SampleTable::XError),
                             engine->sampleTable().at(row, SampleTable::YError));
        return out;
    }
};

// A frame as the recording should hold it: still in arcseconds, in single precision and rounded to
// thousandths. The link's division by 1.5 and the engine's pixel scaling must cancel out for the
// rows to match.
std::pair<float, float> sample(double ra, double de) { return {roundToThousandths(float(ra)), roundToThousandths(float(de))}; }

} // namespace

class EkosLinkTest : public QObject {
    Q_OBJECT
private slots:
    // When initTestCase() fails, Qt Test runs none of the other slots, so a bus that did not start
    // is reported once, with its reason.
    void initTestCase() { QVERIFY2(bus->whyNot.isEmpty(), qPrintable(bus->whyNot)); }

    // Takes the link through KStars' absence, start, guide module, changes of state and exit. What
    // KStars does reaches the link over the bus, so the checks after it use QTRY_COMPARE, which
    // runs the event loop while it waits.
    void followsKStarsAndItsGuideModule()
    {
        Rig rig;
        QVERIFY(rig.engine->openLink());
        QCOMPARE(rig.link.statusText(), std::string("Ekos: KStars is not running"));

        QVERIFY(rig.kstars.start(false)); // KStars without Ekos' guide module
        QTRY_COMPARE(rig.link.statusText(), std::string("Ekos: Ekos guide module not started"));
        QVERIFY(rig.kstars.startGuideModule()); // asked again a moment later
        QTRY_COMPARE(rig.link.statusText(), std::string("Ekos: RA/Dec arcseconds at 1.5 arcsec/pixel (Setup)"));
        QCOMPARE(rig.link.guiderState(), GuiderState{}); // guiding, as its status property says

        // The clock is set before the signal goes out: the state begins at 50, and asked again at
        // 60 it is 10 seconds old.
        rig.now = 50;
        QVERIFY(rig.kstars.state(Suspended));
        QTRY_COMPARE(rig.link.guiderState().what, std::string("suspended"));
        rig.now = 60;
        QCOMPARE(rig.link.guiderState().ageSeconds, 10.0);
        // A result of 0 from rfind(text, 0) means that the line starts with the text; what follows
        // "since" is not compared.
        QCOMPARE(rig.engine->guiderStateLine().rfind("Ekos: suspended (since ", 0), 0u);
        QVERIFY(rig.kstars.state(Reacquire));
        QTRY_COMPARE(rig.link.guiderState().what, std::string("star lost, reacquiring"));

        rig.kstars.quit();
        QTRY_COMPARE(rig.link.statusText(), std::string("Ekos: KStars is not running"));
        QCOMPARE(rig.link.guiderState(), GuiderState{});
    }

    void aRecordingHoldsExactlyTheFramesSentAfterStartAcrossARestart()
    {
        Rig rig;
        QVERIFY(rig.kstars.start());
        QVERIFY(rig.engine->openLink());
        QTRY_COMPARE(rig.link.session().guideModuleStarted(), std::optional<bool>(true));

        // Frames before Start Recording belong to no recording.
        QVERIFY(rig.kstars.frame(9.9, 9.9));
        QVERIFY(rig.kstars.frame(8.8, 8.8));
        // Both frames must have arrived before the recording starts. One still on its way would
        // count as sent after the start and appear among the rows.
        QTRY_COMPARE(rig.link.session().counters().frames, 2L);
        rig.engine->startRecording();

        std::vector<std::pair<float, float>> sent;
        // A QVERIFY that fails in here returns from the lambda alone, so the pair is not added to
        // `sent` and the test goes on.
        const auto send = [&](double ra, double de) {
            QVERIFY(rig.kstars.frame(ra, de));
            sent.push_back(sample(ra, de));
        };
        send(0.42, -0.17);
        send(-1.234, 0.5);
        QVERIFY(rig.kstars.send("newAxisDelta", {QString("0.3"), QString("0.1")})); // wrong types
        QVERIFY(rig.kstars.send("newAxisDelta", {std::nan(""), 0.1}));               // not a number
        QVERIFY(rig.kstars.send("newStatus", {42}));                                 // no such state
        send(2.061, -0.003);
        // The 2 early frames and 3 well-formed ones make 5; the three bad signals are counted as
        // malformed and not as frames.
        QTRY_COMPARE(rig.link.session().counters().frames, 5L);
        QTRY_COMPARE(rig.link.session().counters().malformed, 3L);
        // Three frames wait and these two ticks take two, so the third is still queued when KStars
        // quits. The first tick after that records it.
        rig.tick();
        rig.tick(); // the ticks take what waits, one each, in order

        // KStars quits; what it sent before is kept, and a new KStars goes on.
        rig.kstars.quit();
        QTRY_COMPARE(rig.link.statusText().rfind("Ekos: KStars is not running", 0), 0u);
        rig.tick();
        rig.tick(); // nothing waits: nothing recorded twice
        QVERIFY(rig.kstars.start());
        QTRY_COMPARE(rig.link.session().guideModuleStarted(), std::optional<bool>(true));
        send(0.001, 0.0005);
        send(-3.3, 3.3);
        // 5 + 2 = 7: the counters run on when KStars comes back.
        QTRY_COMPARE(rig.link.session().counters().frames, 7L);
        // Four ticks for two waiting frames: the spare ones must not add rows, or the comparison
        // with `sent` fails.
        for (int k = 0; k < 4; ++k)
            rig.tick();

        QCOMPARE(rig.rows(), sent);
        QCOMPARE(rig.link.statusText(), std::string("Ekos: RA/Dec arcseconds at 1.5 arcsec/pixel (Setup); "
                                                    "3 malformed signals skipped"));
        QCOMPARE(rig.view.text[Box::XError], patternFormat(float(-3.3), "#.###"));
    }

    void theAlarmRisesWhenFramesStop()
    {
        Rig rig;
        rig.engine->setNoDataAlarm({10, 0, 30}, "alarm.wav");
        rig.engine->editSettings().abort_enable_mode = 1; // the alarm is one of the alerts
        QVERIFY(rig.kstars.start());
        QVERIFY(rig.engine->openLink());
        rig.engine->startRecording();
        QVERIFY(rig.kstars.frame(0.5, 0.5));
        QTRY_COMPARE(rig.link.session().counters().frames, 1L);
        rig.tick();
        QCOMPARE(rig.engine->sampleCount(), 1);

        QVERIFY(rig.kstars.state(Reacquire));
        QTRY_COMPARE(rig.link.guiderState().what, std::string("star lost, reacquiring"));
        // Twelve seconds pass without a frame. The count of 1 shows that the alarm is raised once
        // and not again at each further tick, and its text must carry the guider's own state.
        for (int k = 0; k < 12; ++k)
            rig.tick();
        QCOMPARE(int(std::count(rig.log.begin(), rig.log.end(), "alarm raised")), 1);
        QVERIFY2(rig.view.alarmTexts.back().find("star lost, reacquiring") != std::string::npos,
                 rig.view.alarmTexts.back().c_str());

        // The alarm ends at a tick that has a new frame to take, so the frame must have arrived
        // before tick() is called.
        QVERIFY(rig.kstars.state(Guiding));
        QVERIFY(rig.kstars.frame(0.25, 0.25));
        QTRY_COMPARE(rig.link.session().counters().frames, 2L);
        rig.tick();
        QCOMPARE(int(std::count(rig.log.begin(), rig.log.end(), "alarm ended")), 1);
    }
};

int main(int argc, char *argv[])
{
    // Built before the application object and so destroyed after it; `bus` must be set before
    // qExec(), as the first slot already reads it.
    test::PrivateBus privateBus(false);
    bus = &privateBus;
    QCoreApplication app(argc, argv);
    EkosLinkTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ekos_link_test.moc"
