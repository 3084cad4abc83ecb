// Plays the alert and alarm sounds through a real sound server and listens to what comes out.
// A private PulseAudio daemon with a null sink stands in for the speakers; its monitor
// source is recorded while a sound plays.

#include "wav_player.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace velmora;

namespace {

/// A PulseAudio daemon of our own, with a null sink named "velmora_test".
class PulseServer {
public:
    PulseServer()
    {
        const QString daemon = QStandardPaths::findExecutable("pulseaudio");
        if (daemon.isEmpty() || QStandardPaths::findExecutable("parecord").isEmpty()) {
            m_whyNot = "pulseaudio or parecord is not installed";
            return;
        }
        const QString runtime = m_dir.path();
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString socket = runtime + "/native";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("HOME", runtime);
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        m_daemon.start(daemon, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                "--load=module-null-sink sink_name=velmora_test",
                                "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!m_daemon.waitForStarted(5000)) {
            m_whyNot = "pulseaudio did not start: " + m_daemon.errorString();
            return;
        }
        for (int waited = 0; waited < 100 && !QFile::exists(socket); ++waited)
            QThread::msleep(50);
        if (!QFile::exists(socket)) {
            m_whyNot = "pulseaudio started but opened no socket: " + QString::fromLocal8Bit(m_daemon.readAll());
            return;
        }
        m_server = "unix:" + socket;
        qputenv("PULSE_SERVER", m_server.toLocal8Bit());
    }

    ~PulseServer()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }

    bool running() const { return !m_server.isEmpty(); }
    QString whyNot() const { return m_whyNot; }

    /// Records what the null sink plays while `during` runs and after; the peak sample from
    /// `fromSeconds` after the recording started on (-1 when the recorder failed). Listening
    /// stops as soon as the peak passes `enough`, and after `seconds` at the latest: a sound
    /// is awaited only as long as it takes to come, silence is listened to for the whole time.
    int peak(double seconds, const std::function<void()> &during, double fromSeconds = 0,
             int enough = std::numeric_limits<int>::max())
    {
        const QString file = m_dir.filePath("monitor.raw");
        QFile::remove(file);
        QProcess recorder;
        recorder.start("parecord", {"--server=" + m_server, "--device=velmora_test.monitor", "--raw",
                                    "--format=s16le", "--channels=1", "--rate=22050", file});
        if (!recorder.waitForStarted(5000))
            return -1;
        QTest::qWait(300); // let the recorder settle
        during();
        QDeadlineTimer deadline(int(seconds * 1000));
        int loudest = peakIn(file, fromSeconds);
        while (loudest <= enough && !deadline.hasExpired()) {
            QTest::qWait(50);
            loudest = peakIn(file, fromSeconds);
        }
        recorder.terminate();
        recorder.waitForFinished(3000);
        return std::max(loudest, peakIn(file, fromSeconds));
    }

private:
    /// The peak sample recorded so far from `fromSeconds` on; an idle sink records nothing
    /// at all, which is silence.
    static int peakIn(const QString &file, double fromSeconds)
    {
        QFile raw(file);
        if (!raw.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray bytes = raw.readAll();
        int peak = 0;
        for (qsizetype k = 2 * qsizetype(fromSeconds * 22050); k + 1 < bytes.size(); k += 2)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(bytes.constData() + k))));
        return peak;
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_server;
    QString m_whyNot;
};

PulseServer *server = nullptr;

QString asset(const char *name) { return QString(VELMORA_ASSET_DIR) + "/" + name; }

} // namespace

class SoundPlaybackTest : public QObject {
    Q_OBJECT

private slots:
    void theAlertSoundsAndTheAlarmAreHeard()
    {
        for (const char *name : {"ae35.wav", "sorry.wav", "stopped.wav"}) {
            WavPlayer player;
            const int peak = server->peak(10, [&] { player.play(asset(name).toStdString()); }, 0, 1000);
            QVERIFY2(peak > 1000, qPrintable(QString("%1: peak %2, expected sound").arg(name).arg(peak)));
        }
    }

    void aMissingFilePlaysNothing()
    {
        WavPlayer player;
        const int peak = server->peak(1.0, [&] { player.play(asset("no-such.wav").toStdString()); });
        QVERIFY2(peak >= 0 && peak < 50, qPrintable(QString("peak %1, expected silence").arg(peak)));
    }

    void aNewSoundReplacesOneStillPlaying()
    {
        // The deviation sound lasts 1.8 s; replaced after 150 ms by a silent one, it must stop.
        WavPlayer player;
        const auto playThenReplace = [&](const char *second, double seconds, int enough) {
            return server->peak(seconds, [&] {
                player.play(asset("sorry.wav").toStdString());
                QTest::qWait(150);
                player.play(asset(second).toStdString());
            }, 1.2, enough);
        };
        // Restarted: still sounding 1.2 s on, however long the sound takes to come.
        const int control = playThenReplace("sorry.wav", 10, 1000);
        QVERIFY2(control > 1000, qPrintable(QString("control peak %1, expected sound").arg(control)));
        const int replaced = playThenReplace("no-such.wav", 2.0, std::numeric_limits<int>::max());
        QVERIFY2(replaced >= 0 && replaced < 50, qPrintable(QString("peak %1 after the stop").arg(replaced)));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    PulseServer pulse; // before any audio object, so Qt finds this server
    server = &pulse;
    if (!pulse.running()) {
        // Where the scripts install and start everything (CI), a missing server is a failure.
        const bool required = qEnvironmentVariableIsSet("VELMORA_CI");
        std::fprintf(stderr, "%s: no sound server could be started here: %s\n", required ? "FAIL" : "SKIP",
                     qPrintable(pulse.whyNot()));
        return required ? 1 : VELMORA_SKIP_CODE;
    }
    SoundPlaybackTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "sound_playback_test.moc"
