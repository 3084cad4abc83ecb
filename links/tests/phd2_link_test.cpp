#include "phd2_link.h"

#include "fakes.h"
#include "numbers.h"
#include "phd2_capture_lines.h"
#include "phd2_lines.h"
#include "poll.h"
#include "scripted_phd2.h"
#include "tracking_engine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace velmora;
namespace phd2 = velmora::test::phd2;

namespace {

Phd2Options fastOptions(quint16 port)
{
    Phd2Options options;
    options.port = port;
    options.startupWaitMs = 2000;
    options.connectTimeoutMs = 2000;
    options.retryMs = 50;
    return options;
}

/// A scripted PHD2, the link to it and a tracking engine polling that link.
struct Rig {
    double now = 0; ///< the link's steady time, moved by the ticks
    test::ScriptedPhd2 server{phd2::catchUpWhileGuiding()};
    std::unique_ptr<Phd2Link> link;
    test::EffectLog log;
    test::RecordingView view{log};
    test::RecordingSound sound{log};
    test::ManualClock clock;
    std::unique_ptr<TrackingEngine> engine;

    /// `retryMs`: the wait between reconnection attempts; 0 for the program's own.
    explicit Rig(Phd2SessionOptions session = {}, int retryMs = 50)
    {
        if (!server.listen())
            qFatal("cannot listen on 127.0.0.1");
        Phd2Options options = fastOptions(server.port);
        options.session = session;
        options.retryMs = retryMs;
        link = std::make_unique<Phd2Link>(options, [this] { return now; });
        engine = std::make_unique<TrackingEngine>(*link, clock, sound, view, "rms.wav", "dev.wav");
    }

    /// Opens the link as start-up does; true once PHD2 has the client and its catch-up is read.
    bool open()
    {
        if (!engine->openLink())
            return false;
        return QTest::qWaitFor([this] { return server.hasClient() && link->counters().lines >= 6; });
    }

    /// Opens the link and starts a recording, as start-up and Start Recording do.
    bool startRecording()
    {
        if (!open())
            return false;
        engine->startUpInitialise();
        beginRecording();
        tick(); // the recording's first tick comes before any step
        return true;
    }

    /// The engine's part of Start Recording.
    void beginRecording()
    {
        engine->startRecording();
    }

    void tick()
    {
        now += 0.2;
        clock.now += 0.2f;
        engine->tick();
    }

    /// One tick's reads without the engine; the offsets when a fresh step was ready.
    std::optional<std::pair<double, double>> poll()
    {
        now += 0.2;
        return test::pollOnce(*link);
    }

    /// The recorded samples, one "x y" per row of the sample table.
    QStringList samples() const
    {
        QStringList rows;
        for (int row = 1; row <= engine->sampleCount(); ++row)
            rows << QStringLiteral("%1 %2").arg(engine->sampleTable().at(row, SampleTable::XError))
                        .arg(engine->sampleTable().at(row, SampleTable::YError));
        return rows;
    }

    /// The samples that these offsets are stored as.
    static QStringList storedAs(const std::vector<std::pair<double, double>> &offsets)
    {
        QStringList rows;
        for (const auto &[x, y] : offsets)
            rows << QStringLiteral("%1 %2").arg(roundToThousandths(float(x))).arg(roundToThousandths(float(y)));
        return rows;
    }
};

QJsonObject requestObject(const QByteArray &line)
{
    return QJsonDocument::fromJson(line).object();
}

} // namespace

class Phd2LinkTest : public QObject {
    Q_OBJECT
private slots:
    void openingFailsWithTheAddressAndTheReasonThenRetries();
    void waitsReadInSecondsAsTheyWere();
    void eachCommonSocketErrorHasItsOwnHint();
    void eachGuideStepBecomesExactlyOneSample();
    void aBurstOfTenThousandStepsLosesNone();
    void aFullQueueIsReported();
    void badLinesAreSkippedWithoutAStall();
    void alongRaAndDecTheStepsDistancesAreRecorded();
    void temperatureIsAskedOneRequestAtATime();
    void pixelScaleIsAskedOnEveryConnectionAndProfileChange();
    void phd2QuitsAndComesBackDuringARecording();
    void theReconnectionWaitIsShortAndNeverGrows();
    void aRestartedPhd2IsReachedWithinTwoSecondsAndLosesNoStep();
    void theStatusLineFollowsPhd2sState();
    void starLostThenNothingRaisesTheAlarmUntilAStepComes();
    void aRecordingHoldsOnlyTheStepsSentAfterItsStart();
};

void Phd2LinkTest::openingFailsWithTheAddressAndTheReasonThenRetries()
{
    quint16 port = 0;
    {
        QTcpServer probe; // a port that nobody listens on once the probe is gone
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    Phd2Link link(fastOptions(port), [] { return 0.0; });
    const OpenResult failed = link.open();
    QVERIFY(!failed);
    const QString message = QString::fromStdString(failed.error);
    QVERIFY2(message.contains(QStringLiteral("PHD2 at 127.0.0.1:%1").arg(port)), qPrintable(message));
    QVERIFY2(message.contains(QLatin1String("refused"), Qt::CaseInsensitive), qPrintable(message));
    QVERIFY2(message.endsWith(QString::fromStdString(connectHint(QAbstractSocket::ConnectionRefusedError, "", 0))),
             qPrintable(message));
    QCOMPARE(int(link.poll().kind()), int(PollResult::Kind::Failed)); // nothing to measure, and said so
    QCOMPARE(QString::fromStdString(link.statusText()),
             QStringLiteral("PHD2 at 127.0.0.1:%1: not connected (Connection refused)").arg(port));

    // The user starts PHD2 and tries again.
    test::ScriptedPhd2 server(phd2::catchUpWhileGuiding());
    QVERIFY(server.listen(port));
    QVERIFY(link.open());
    QVERIFY(link.isConnected());
    QTRY_VERIFY(server.hasClient());
    QTRY_COMPARE(link.counters().lines, 6L);
    QCOMPARE(link.statusText(), std::string());
}

void Phd2LinkTest::waitsReadInSecondsAsTheyWere()
{
    const std::pair<int, const char *> cases[] = {
        {500, "no answer within 0.5 s"}, {100, "no answer within 0.1 s"}, {3000, "no answer within 3 s"},
        {2500, "no answer within 2.5 s"}, {30000, "no answer within 30 s"},
    };
    for (const auto &[ms, text] : cases)
        QCOMPARE(noAnswerWithin(ms), std::string(text));
}

void Phd2LinkTest::eachCommonSocketErrorHasItsOwnHint()
{
    const std::pair<QAbstractSocket::SocketError, const char *> cases[] = {
        {QAbstractSocket::HostNotFoundError, "Check the host name guider.local (given with --link), then try again."},
        {QAbstractSocket::ConnectionRefusedError,
         "Make sure PHD2 is running and its server is enabled (Tools > Enable Server), then try again."},
        {QAbstractSocket::SocketTimeoutError,
         "Make sure the computer at guider.local is on and that no firewall blocks port 4401, then try again."},
        {QAbstractSocket::NetworkError, "Check the network connection to guider.local, then try again."},
    };
    for (const auto &[error, hint] : cases)
        QCOMPARE(connectHint(error, "guider.local", 4401), std::string(hint));

    // A lost connection says why in a few words, so the status line holds it.
    const std::pair<QAbstractSocket::SocketError, const char *> losses[] = {
        {QAbstractSocket::RemoteHostClosedError, "closed by PHD2"}, {QAbstractSocket::ConnectionRefusedError, "refused"},
        {QAbstractSocket::HostNotFoundError, "host not found"}, {QAbstractSocket::NetworkError, "network unreachable"},
        {QAbstractSocket::ProxyNotFoundError, "the socket's own words"},
    };
    for (const auto &[error, reason] : losses)
        QCOMPARE(lossReason(error, "the socket's own words"), std::string(reason));
}

void Phd2LinkTest::eachGuideStepBecomesExactlyOneSample()
{
    Rig rig;
    QVERIFY(rig.startRecording());
    QCOMPARE(rig.link->counters().lines, 6L); // the connect catch-up
    QCOMPARE(rig.engine->sampleCount(), 0);

    const std::vector<std::pair<double, double>> offsets{
        {-0.22, -0.013}, {0.105, 0.3}, {1.5, -2.25}, {2.8, 3.1}, {0.0, 0.0}, {-0.062, 0.188}};
    rig.server.send(phd2::guideStep(1, offsets[0].first, offsets[0].second)
                    + phd2::event("StarLost", "\"Frame\":2,\"Status\":\"Star lost\",\"ErrorCode\":2")
                    + phd2::guideStep(3, offsets[1].first, offsets[1].second) + phd2::event("Paused")
                    + phd2::event("Resumed") + phd2::event("GuidingDithered", "\"dx\":3,\"dy\":3")
                    + phd2::event("SettleBegin") + phd2::guideStep(4, offsets[2].first, offsets[2].second)
                    + phd2::event("Settling", "\"Distance\":3.5,\"Time\":1,\"SettleTime\":10,\"StarLocked\":true")
                    + phd2::guideStep(5, offsets[3].first, offsets[3].second)
                    + phd2::event("SettleDone", "\"Status\":0,\"TotalFrames\":3,\"DroppedFrames\":0")
                    + phd2::guideStep(6, offsets[4].first, offsets[4].second)
                    + phd2::guideStep(7, offsets[5].first, offsets[5].second));
    QTRY_COMPARE(rig.link->counters().guideSteps, 6L);
    for (int tick = 0; tick < 20; ++tick)
        rig.tick();

    QCOMPARE(rig.samples(), Rig::storedAs(offsets));
    QCOMPARE(rig.view.text[Box::XError], patternFormat(float(offsets.back().first), "#.###"));
    QVERIFY(rig.view.linkProblems.empty());
    QCOMPARE(rig.link->statusText(), std::string());
}

void Phd2LinkTest::aBurstOfTenThousandStepsLosesNone()
{
    Rig rig;
    QVERIFY(rig.open());
    QVERIFY(!rig.poll());

    constexpr int Burst = 10000;
    std::string burst;
    for (int k = 1; k <= Burst; ++k)
        burst += phd2::guideStep(k, k / 1000.0, -k / 1000.0);
    rig.server.send(burst);
    QTRY_COMPARE_WITH_TIMEOUT(rig.link->counters().guideSteps, long(Burst), 30000);

    for (int k = 1; k <= Burst; ++k) {
        const auto step = rig.poll();
        QVERIFY(step);
        QCOMPARE(step->first, k / 1000.0);
        QCOMPARE(step->second, -k / 1000.0);
    }
    QVERIFY(!rig.poll());
    QCOMPARE(rig.link->counters().dropped, 0L);
    QCOMPARE(rig.link->counters().unreadable, 0L);
}

void Phd2LinkTest::aFullQueueIsReported()
{
    Phd2SessionOptions session;
    session.queueBound = 100;
    Rig rig(session);
    QVERIFY(rig.open());
    QVERIFY(!rig.poll());

    std::string steps;
    for (int k = 1; k <= 150; ++k)
        steps += phd2::guideStep(k, k, 0);
    rig.server.send(steps);
    QTRY_COMPARE(rig.link->counters().guideSteps, 150L);
    QCOMPARE(rig.link->statusText(), std::string("50 guide steps dropped (queue full)"));
    for (int k = 51; k <= 150; ++k) // the newest are kept, in order
        QCOMPARE(rig.poll()->first, double(k));
    QVERIFY(!rig.poll());
}

void Phd2LinkTest::badLinesAreSkippedWithoutAStall()
{
    Rig rig;
    QVERIFY(rig.startRecording());
    const std::string cutOff = phd2::guideStep(1, 9, 9).substr(0, 150); // PHD2's send buffer was full
    const std::string megabyteLine = "{\"Event\":\"Alert\",\"Msg\":\"" + std::string(1 << 20, 'x') + "\"}\r\n";
    rig.server.send("this is not JSON\r\n" + cutOff + phd2::guideStep(2, 0.2, 0.3)
                    + phd2::event("NewInPhd2Three", "\"Foo\":1") + megabyteLine
                    + "{\"Event\":\"GuideStep\",\"Frame\":3}\r\n" + "{\"Event\":" + "\r\n"
                    + phd2::guideStep(4, 0.4, 0.5));
    QTRY_COMPARE_WITH_TIMEOUT(rig.link->counters().guideSteps, 2L, 10000);
    for (int tick = 0; tick < 10; ++tick)
        rig.tick();
    QCOMPARE(rig.samples(), Rig::storedAs({{0.2, 0.3}, {0.4, 0.5}}));

    const Phd2Counters &c = rig.link->counters();
    QCOMPARE(c.unreadable, 4L); // not JSON, cut off, a step without offsets, half an object
    QCOMPARE(c.oversized, 1L);
    QCOMPARE(c.unknownEvents, 1L);
    QCOMPARE(rig.link->statusText(), std::string("5 unreadable lines skipped"));

    // Still connected and still reading.
    QVERIFY(rig.link->isConnected());
    rig.server.send(phd2::guideStep(5, 0.6, 0.7));
    QTRY_COMPARE(rig.link->counters().guideSteps, 3L);
    rig.tick();
    QCOMPARE(rig.samples(), Rig::storedAs({{0.2, 0.3}, {0.4, 0.5}, {0.6, 0.7}}));
}

void Phd2LinkTest::alongRaAndDecTheStepsDistancesAreRecorded()
{
    Phd2SessionOptions session;
    session.axes = GuideAxes::RaDec;
    Rig rig(session);
    QVERIFY(rig.startRecording());
    // RADistanceRaw and DECDistanceRaw, not dx and dy; a step without them is named.
    rig.server.send(phd2::guideStep(1, 0.9, 0.8, 0.2, -0.3) + "{\"Event\":\"GuideStep\",\"dx\":1,\"dy\":2}\r\n"
                    + "garbage\r\n" + phd2::guideStep(3, 0.7, 0.6, -0.4, 0.5));
    QTRY_COMPARE(rig.link->counters().guideSteps, 2L);
    rig.tick();
    rig.tick();
    QCOMPARE(rig.samples(), Rig::storedAs({{0.2, -0.3}, {-0.4, 0.5}}));
    QCOMPARE(rig.link->counters().stepsWithoutOffsets, 1L);
    QCOMPARE(rig.link->statusText(),
             std::string("1 guide step without RA and Dec distances skipped; 1 unreadable line skipped"));
}

void Phd2LinkTest::temperatureIsAskedOneRequestAtATime()
{
    Rig rig;
    QVERIFY(rig.startRecording());
    // On connect the pixel scale is asked first; the temperature waits for its answer.
    QTRY_COMPARE(rig.server.received.size(), qsizetype(1));
    const QJsonObject scale = requestObject(rig.server.received[0]);
    QCOMPARE(scale.value("method").toString(), QStringLiteral("get_pixel_scale"));
    rig.tick();
    QTest::qWait(50);
    QCOMPARE(rig.server.received.size(), qsizetype(1));
    rig.server.send(phd2::pixelScaleReply(scale.value("id").toInteger(), 1.53));
    QTRY_COMPARE(rig.link->pixelScale(), std::optional<double>(1.53));
    rig.tick();
    QTRY_COMPARE(rig.server.received.size(), qsizetype(2));
    const QJsonObject first = requestObject(rig.server.received[1]);
    QCOMPARE(first.value("method").toString(), QStringLiteral("get_ccd_temperature"));
    QVERIFY(first.contains("id"));

    for (int tick = 0; tick < 10; ++tick)
        rig.tick();
    QCOMPARE(rig.view.text[Box::Temperature], std::string()); // blank until PHD2 answers
    // Anything the ticks sent would have arrived by the time this round trip ends.
    rig.server.send(phd2::event("LockPositionSet", "\"X\":1,\"Y\":2"));
    QTRY_COMPARE(rig.link->counters().lines, 8L);
    QTest::qWait(50);
    QCOMPARE(rig.server.received.size(), qsizetype(2));

    // The answer comes after an unrelated event and is matched by its id.
    rig.server.send(phd2::event("GuideParamChange", "\"Name\":\"x\",\"Value\":1")
                    + phd2::temperatureReply(first.value("id").toInteger(), -7.5));
    QTRY_VERIFY(rig.link->temperature());
    rig.tick();
    QCOMPARE(rig.view.text[Box::Temperature], std::string("-7.5"));

    // Now and then it is asked again; an error reply means no temperature: a blank box.
    rig.now += 10;
    rig.tick();
    QTRY_COMPARE(rig.server.received.size(), qsizetype(3));
    const QJsonObject second = requestObject(rig.server.received[2]);
    QVERIFY(second.value("id").toInteger() != first.value("id").toInteger());
    rig.server.send(phd2::errorReply(second.value("id").toInteger(), "failed to get sensor temperature"));
    QTRY_VERIFY(!rig.link->temperature());
    rig.tick();
    QCOMPARE(rig.view.text[Box::Temperature], std::string());
    QVERIFY(rig.view.linkProblems.empty()); // no temperature is no link problem
}

void Phd2LinkTest::pixelScaleIsAskedOnEveryConnectionAndProfileChange()
{
    Rig rig;
    QVERIFY(rig.open()); // no recording: nobody polls, the scale is still asked
    // Answers the latest request, which must ask for the pixel scale.
    const auto answerScale = [&rig](qsizetype requests, double arcsecPerPixel) {
        if (!QTest::qWaitFor([&] { return rig.server.received.size() == requests; }))
            return false;
        const QJsonObject request = requestObject(rig.server.received.last());
        if (request.value("method").toString() != QStringLiteral("get_pixel_scale"))
            return false;
        rig.server.send(phd2::pixelScaleReply(request.value("id").toInteger(), arcsecPerPixel));
        return QTest::qWaitFor([&] { return rig.link->pixelScale() == arcsecPerPixel; });
    };
    QVERIFY(!rig.link->pixelScale());
    QVERIFY(answerScale(1, 1.53));

    // Another profile in PHD2 (another camera, another focal length).
    rig.server.send(phd2::event("ConfigurationChange"));
    QVERIFY(answerScale(2, 3.1));

    // PHD2 restarts: the scale is unknown until the new connection has asked it again.
    rig.server.quit();
    QTRY_VERIFY(!rig.link->isConnected());
    QVERIFY(!rig.link->pixelScale());
    QVERIFY(rig.server.listen(rig.server.port));
    QTRY_VERIFY_WITH_TIMEOUT(rig.link->isConnected(), 5000);
    QVERIFY(answerScale(3, 1.53));
}

void Phd2LinkTest::phd2QuitsAndComesBackDuringARecording()
{
    Rig rig;
    QVERIFY(rig.startRecording());
    QSignalSpy connection(rig.link.get(), &Phd2Link::connectionChanged);
    QSignalSpy retries(rig.link.get(), &Phd2Link::reconnectScheduled);

    // Three steps, and PHD2 quits right after sending them.
    rig.server.send(phd2::guideStep(1, 0.1, 0.1) + phd2::guideStep(2, 0.2, 0.2) + phd2::guideStep(3, 0.3, 0.3));
    rig.server.quit();
    QTRY_VERIFY(!rig.link->isConnected());
    QCOMPARE(connection.size(), qsizetype(1));
    QCOMPARE(connection.at(0).at(0).toBool(), false);
    const QString lost = QString::fromStdString(rig.link->statusText());
    QVERIFY2(lost.startsWith(QStringLiteral("PHD2 at 127.0.0.1:%1: connection lost, reconnecting").arg(rig.server.port)),
             qPrintable(lost));
    QVERIFY2(lost.endsWith(QLatin1String(" (closed by PHD2)")), qPrintable(lost));

    // Reconnection attempts come at the same short interval, never longer; the recording goes
    // on without inventing.
    QTRY_VERIFY(retries.size() >= 5);
    for (const QList<QVariant> &retry : retries)
        QCOMPARE(retry.at(0).toInt(), 50);
    for (int tick = 0; tick < 20; ++tick)
        rig.tick();
    QCOMPARE(rig.samples(), Rig::storedAs({{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}})); // sent before the quit: kept
    QVERIFY(!rig.view.linkProblems.empty());
    QVERIFY(QString::fromStdString(rig.view.linkProblems.back()).contains("connection lost"));
    QCOMPARE(rig.view.text[Box::Temperature], std::string());

    // PHD2 comes back on the same port.
    QVERIFY(rig.server.listen(rig.server.port));
    QTRY_VERIFY_WITH_TIMEOUT(rig.link->isConnected(), 5000);
    QCOMPARE(rig.link->reconnections(), 1);
    QCOMPARE(rig.server.connections, 2);
    QCOMPARE(connection.last().at(0).toBool(), true);
    QTRY_COMPARE(rig.link->counters().lines, 6L + 3 + 6); // a fresh catch-up

    rig.server.send(phd2::guideStep(1, 0.4, 0.4) + phd2::guideStep(2, 0.5, 0.5));
    QTRY_COMPARE(rig.link->counters().guideSteps, 5L);
    for (int tick = 0; tick < 10; ++tick)
        rig.tick();
    QCOMPARE(rig.samples(), Rig::storedAs({{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}, {0.4, 0.4}, {0.5, 0.5}}));
    QCOMPARE(rig.view.linkProblems.back(), std::string()); // the problem is cleared
    QCOMPARE(rig.link->statusText(), std::string());
}

void Phd2LinkTest::theReconnectionWaitIsShortAndNeverGrows()
{
    const struct {
        const char *host;
        int given, expected;
    } cases[] = {
        {"127.0.0.1", 0, 1000}, {"localhost", 0, 1000}, {"::1", 0, 1000},   {"127.0.0.2", 0, 1000},
        {"192.168.1.20", 0, 4000}, {"guider.local", 0, 4000}, {"127.0.0.1", 50, 50},
    };
    for (const auto &c : cases)
        QCOMPARE(reconnectDelayMs(QString::fromLatin1(c.host), c.given), c.expected);
}

void Phd2LinkTest::aRestartedPhd2IsReachedWithinTwoSecondsAndLosesNoStep()
{
    Rig rig({}, 0); // the program's own wait on this computer
    QVERIFY(rig.startRecording());
    QSignalSpy retries(rig.link.get(), &Phd2Link::reconnectScheduled);
    rig.server.send(phd2::guideStep(1, 0.1, 0.1));
    QTRY_COMPARE(rig.link->counters().guideSteps, 1L);
    rig.server.quit();
    QTRY_VERIFY(!rig.link->isConnected());

    // PHD2 stays away long enough for several refused attempts...
    QTest::qWait(3500);
    QVERIFY(retries.size() >= 3);
    for (const QList<QVariant> &retry : retries)
        QCOMPARE(retry.at(0).toInt(), 1000);
    // ...then listens again: the next attempt, at most a second away, finds it; and it guides
    // at once: every step it sends from there is recorded.
    QVERIFY(rig.server.listen(rig.server.port));
    QTRY_VERIFY_WITH_TIMEOUT(rig.server.hasClient(), 5000);
    rig.server.send(phd2::guideStep(1, 0.2, 0.2) + phd2::guideStep(2, 0.3, 0.3) + phd2::guideStep(3, 0.4, 0.4)
                    + phd2::guideStep(4, 0.5, 0.5) + phd2::guideStep(5, 0.6, 0.6));
    QTRY_COMPARE(rig.link->counters().guideSteps, 6L);
    for (int tick = 0; tick < 10; ++tick)
        rig.tick();
    QCOMPARE(rig.samples(), Rig::storedAs({{0.1, 0.1}, {0.2, 0.2}, {0.3, 0.3}, {0.4, 0.4}, {0.5, 0.5}, {0.6, 0.6}}));
}

void Phd2LinkTest::theStatusLineFollowsPhd2sState()
{
    namespace cap = test::phd2capture;
    Rig rig;
    QVERIFY(rig.startRecording());
    const QString name = QStringLiteral("PHD2 at 127.0.0.1:%1").arg(rig.server.port);
    QCOMPARE(rig.engine->guiderStateLine(), std::string()); // guiding
    rig.clock.now = 22 * 3600 + 41 * 60 + 7; // 22:41:07

    const struct {
        std::vector<const char *> events;
        QString says;
    } steps[] = {
        {{cap::StarLost187, cap::StarLost189}, "star lost at frame 187 (since 22:41:07)"},
        {{cap::GuideStep188}, ""},
        {{cap::Paused}, "guiding paused (since 22:41:07)"},
        {{cap::Resumed, cap::GuidingStopped}, "guiding stopped (since 22:41:07)"},
        {{cap::StartCalibration, cap::Calibrating}, "calibrating (since 22:41:07)"},
        {{cap::Alert}, "calibrating (since 22:41:07); it says \"Advisory: Calibration completed but few guide "
                       "steps were used, so accuracy is questionable\""},
        {{cap::StartGuiding, cap::SettleBegin, cap::Settling}, "settling (since 22:41:07)"},
        {{cap::SettleDoneOk}, ""},
    };
    long lines = rig.link->counters().lines;
    for (const auto &step : steps) {
        for (const char *event : step.events)
            rig.server.send(cap::line(event));
        lines += long(step.events.size());
        QTRY_COMPARE(rig.link->counters().lines, lines);
        const QString expected = step.says.isEmpty() ? QString() : name + ": " + step.says;
        QCOMPARE(QString::fromStdString(rig.engine->guiderStateLine()), expected);
    }

    // Since when: the state's start stays while the clock moves on.
    rig.server.send(cap::line(cap::StarLost187));
    QTRY_COMPARE(rig.link->counters().lines, lines + 1);
    rig.now += 75;
    rig.clock.now += 75;
    QCOMPARE(QString::fromStdString(rig.engine->guiderStateLine()),
             name + ": star lost at frame 187 (since 22:41:07)");
    QCOMPARE(rig.link->statusText(), std::string()); // the state is not a link problem
}

void Phd2LinkTest::starLostThenNothingRaisesTheAlarmUntilAStepComes()
{
    namespace cap = test::phd2capture;
    Rig rig;
    rig.engine->setNoDataAlarm({30, 0, 30}, "stopped.wav");
    QVERIFY(rig.startRecording());
    rig.engine->editSettings().abort_enable_mode = 1;
    rig.clock.now = 22 * 3600 + 40 * 60; // 22:40:00

    rig.server.send(cap::line(cap::GuideStep));
    QTRY_COMPARE(rig.link->counters().guideSteps, 1L);
    rig.tick();
    QCOMPARE(rig.engine->sampleCount(), 1);
    rig.tick();
    rig.server.send(cap::line(cap::StarLost187));
    QTRY_COMPARE(rig.link->counters().lines, 8L);

    for (int tick = 0; tick < 145; ++tick) // 29 s after the step
        rig.tick();
    QVERIFY(rig.view.alarmTexts.empty());
    for (int tick = 0; tick < 10; ++tick) // 31 s: raised at the first tick past 30 s
        rig.tick();
    QCOMPARE(rig.view.alarmTexts.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(rig.view.alarmTexts[0]),
             QString::fromUtf8("No guider measurement for 30 s \u2014 star lost at 22:40:00"));
    QCOMPARE(std::count(rig.log.begin(), rig.log.end(), std::string("sound stopped.wav")), 1L);
    QCOMPARE(std::count(rig.log.begin(), rig.log.end(), std::string("alarm raised")), 1L);

    for (int tick = 0; tick < 155; ++tick) // 30 s later: the sound again
        rig.tick();
    QCOMPARE(std::count(rig.log.begin(), rig.log.end(), std::string("alarm repeated")), 1L);

    rig.server.send(cap::line(cap::GuideStep188));
    QTRY_COMPARE(rig.link->counters().guideSteps, 2L);
    rig.tick();
    QCOMPARE(rig.engine->sampleCount(), 2);
    QCOMPARE(std::count(rig.log.begin(), rig.log.end(), std::string("alarm ended")), 1L);
    QVERIFY(QString::fromStdString(rig.view.alarmTexts.back()).startsWith("Guider measurements back at 22:41:0"));
    QCOMPARE(std::count(rig.log.begin(), rig.log.end(), std::string("sound stopped.wav")), 2L);
}

void Phd2LinkTest::aRecordingHoldsOnlyTheStepsSentAfterItsStart()
{
    Rig rig;
    QVERIFY(rig.open());
    rig.engine->startUpInitialise();

    // PHD2 guides, then stops; Start Recording comes 21 s later.
    rig.server.send(phd2::guideStep(1, 0.9, 0.9) + phd2::guideStep(2, 0.8, 0.8) + phd2::event("GuidingStopped"));
    QTRY_COMPARE(rig.link->counters().guideSteps, 2L);
    rig.now += 21;
    rig.beginRecording();
    rig.tick();
    rig.server.send(phd2::guideStep(3, 0.1, 0.1) + phd2::guideStep(4, 0.2, 0.2));
    QTRY_COMPARE(rig.link->counters().guideSteps, 4L);
    for (int tick = 0; tick < 5; ++tick)
        rig.tick();
    QCOMPARE(rig.samples(), Rig::storedAs({{0.1, 0.1}, {0.2, 0.2}}));

    // End Recording: the ticks stop while the save prompt is open, and PHD2 goes on guiding.
    rig.server.send(phd2::guideStep(5, 0.5, 0.5) + phd2::guideStep(6, 0.6, 0.6) + phd2::guideStep(7, 0.7, 0.7)
                    + phd2::guideStep(8, 0.75, 0.75));
    QTRY_COMPARE(rig.link->counters().guideSteps, 8L);
    rig.now += 3;

    // The next recording starts with the next step PHD2 sends, in order, none lost.
    rig.beginRecording();
    rig.server.send(phd2::guideStep(9, 0.3, 0.3) + phd2::guideStep(10, 0.4, 0.4));
    QTRY_COMPARE(rig.link->counters().guideSteps, 10L);
    for (int tick = 0; tick < 5; ++tick)
        rig.tick();
    QCOMPARE(rig.samples(), Rig::storedAs({{0.3, 0.3}, {0.4, 0.4}}));
    QCOMPARE(rig.view.text[Box::XError], patternFormat(0.4f, "#.###"));
    QCOMPARE(rig.engine->recording().sequence_num, 1);
}

QTEST_GUILESS_MAIN(Phd2LinkTest)
#include "phd2_link_test.moc"
