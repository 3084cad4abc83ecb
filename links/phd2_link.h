#pragma once

#include "link.h"
#include "phd2_session.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace velmora {

/// Where PHD2's event server is and how patiently to reach it.
struct Phd2Options {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 4400;
    int startupWaitMs = 3000;     ///< the one blocking wait, when the link is opened
    int connectTimeoutMs = 5000;  ///< a reconnection attempt that takes longer is given up
    /// The wait between two reconnection attempts, the same every time, for as long as it takes;
    /// 0: 1 s on this computer (PHD2 restarts in seconds), 4 s for another host.
    int retryMs = 0;
    Phd2SessionOptions session;
};

/// The wait between two reconnection attempts to `host` (see Phd2Options::retryMs).
int reconnectDelayMs(const QString &host, int retryMs);

/// "no answer within 3 s", "no answer within 0.5 s": a wait in milliseconds, as the user reads it.
std::string noAnswerWithin(int milliseconds);

/// Why the connection was lost, in a few words for the status line (the socket's own text
/// for an uncommon error).
std::string lossReason(QAbstractSocket::SocketError error, const QString &errorString);

/// What the user can do about a failed connection to PHD2 at `host`:`port`, by its socket error.
std::string connectHint(QAbstractSocket::SocketError error, const QString &host, quint16 port);

/// The guider link to PHD2's event server: reads the socket as data arrives, never blocking
/// the user-interface thread after start-up; only asks questions, never drives PHD2.
/// When PHD2 goes away it says so in statusText() and reconnects by itself.
class Phd2Link : public QObject, public Link {
    Q_OBJECT
public:
    /// `monotonicSeconds` is a steady time source (seconds, any origin).
    Phd2Link(Phd2Options options, std::function<double()> monotonicSeconds, QObject *parent = nullptr);
    ~Phd2Link() override;

    /// Connects, waiting at most `startupWaitMs`; fails with the address and the reason when
    /// PHD2 cannot be reached, and may be tried again.
    OpenResult open() override;
    PollResult poll() override;
    /// The latest camera temperature PHD2 reported; asks again when one is due.
    std::optional<double> temperature() override;
    /// PHD2's pixel scale, asked on every connection and whenever PHD2 says its calibration
    /// or profile changed.
    std::optional<double> pixelScale() const override { return m_session.pixelScale(); }
    std::string describe() const override;
    std::string statusText() const override;
    /// PHD2's own state while connected; a lost connection is told by statusText().
    GuiderState guiderState() const override;
    void recordingStarted() override;

    bool isConnected() const { return m_state == State::Connected; }
    const Phd2Counters &counters() const { return m_session.counters(); }
    /// Connections made again after a loss.
    int reconnections() const { return m_reconnections; }

signals:
    /// The connection came up or went down.
    void connectionChanged(bool connected);
    /// A reconnection attempt will be made in `delayMs`.
    void reconnectScheduled(int delayMs);

private:
    enum class State { Closed, Connected, Reconnecting, Waiting };

    void onConnected();
    void onLoss();
    void onReadyRead();
    void attemptReconnect();
    void askTemperature();
    void askPixelScale();
    std::string lossText() const;

    Phd2Options m_options;
    std::function<double()> m_now;
    Phd2Session m_session;
    QTcpSocket *m_socket;
    QTimer m_retryTimer;
    QTimer m_connectTimer;
    State m_state = State::Closed;
    bool m_opened = false;
    int m_retryMs; ///< between two reconnection attempts
    int m_reconnections = 0;
    std::string m_lossReason;
    std::string m_openFailure; ///< why the last opening failed
};

} // namespace velmora
