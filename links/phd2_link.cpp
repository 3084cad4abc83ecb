/*
 * Keeps a TCP connection to PHD2's event server and hands the bytes that arrive to a session
 * object, which answers polls and supplies the requests to write back. The first connection is a
 * blocking wait in open(); after that, socket signals and two single-shot timers move the link
 * between Connected, Waiting and Reconnecting. A loss or failed attempt goes through onLoss(),
 * which starts the retry timer; its timeout calls attemptReconnect(), and success lands in
 * onConnected(). Losses are handled only once open() has succeeded. The status text is put
 * together on request from the link state, the last loss reason and the session's counters.
 */
#include "phd2_link.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

std::string counted(long n, const std::string &one, const std::string &many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

// A positive `retryMs` wins; zero or less picks the default by host. A host name other than
// "localhost" does not parse as an address, so it gets 4000 ms even if it resolves to this
// computer.
int reconnectDelayMs(const QString &host, int retryMs)
{
    if (retryMs > 0)
        return retryMs;
    // A wait that grew would miss the steps of a PHD2 that came back and guides at once.
    const QHostAddress address(host);
    const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || address.isLoopback();
    return loopback ? 1000 : 4000;
}

// For example, 3000 gives "3 s" and 2500 gives "2.5 s".
std::string noAnswerWithin(int milliseconds)
{
    // Whole seconds read as such; a shorter wait keeps its tenths rather than becoming "0 s".
    const QString seconds = milliseconds % 1000 == 0 ? QString::number(milliseconds / 1000)
                                                      : QString::number(milliseconds / 1000.0, 'f', 1);
    return "no answer within " + seconds.toStdString() + " s";
}

std::string lossReason(QAbstractSocket::SocketError error, const QString &errorString)
{
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError: return "closed by PHD2";
    case QAbstractSocket::ConnectionRefusedError: return "refused";
    case QAbstractSocket::HostNotFoundError: return "host not found";
    case QAbstractSocket::NetworkError: return "network unreachable";
    default: return errorString.toStdString();
    }
}

// The port appears only in the timeout hint, where a firewall is a likely cause. Errors without a
// case of their own share the hint for a refused connection.
std::string connectHint(QAbstractSocket::SocketError error, const QString &host, quint16 port)
{
    const std::string where = host.toStdString();
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return "Check the host name " + where + " (given with --link), then try again.";
    case QAbstractSocket::SocketTimeoutError:
        return "Make sure the computer at " + where + " is on and that no firewall blocks port "
               + std::to_string(port) + ", then try again.";
    case QAbstractSocket::NetworkError:
        return "Check the network connection to " + where + ", then try again.";
    case QAbstractSocket::ConnectionRefusedError:
    default:
        return "Make sure PHD2 is running and its server is enabled (Tools > Enable Server), then try again.";
    }
}

// The initialisers rely on the member order in the class: `m_options` is filled first, then the
// session and the retry delay are read from it, not from the moved-from parameter.
Phd2Link::Phd2Link(Phd2Options options, std::function<double()> monotonicSeconds, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_now(std::move(monotonicSeconds)),
      m_session(m_options.session), m_socket(new QTcpSocket(this)),
      m_retryMs(reconnectDelayMs(m_options.host, m_options.retryMs))
{
    m_retryTimer.setSingleShot(true);
    m_connectTimer.setSingleShot(true);
    connect(m_socket, &QTcpSocket::connected, this, &Phd2Link::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &Phd2Link::onLoss);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { onLoss(); });
    connect(m_socket, &QTcpSocket::readyRead, this, &Phd2Link::onReadyRead);
    connect(&m_retryTimer, &QTimer::timeout, this, &Phd2Link::attemptReconnect);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        // Stored before onLoss() runs, because onLoss() asks the socket for a reason only when
        // none is set yet.
        m_lossReason = noAnswerWithin(m_options.connectTimeoutMs);
        m_socket->abort(); // gives no signal while connecting; onLoss below moves on
        onLoss();
    });
    m_session.disconnected(describe() + ": not connected");
}

Phd2Link::~Phd2Link()
{
    // No slot of a half-destroyed link may run while the socket closes.
    m_socket->disconnect(this);
    m_socket->abort();
}

std::string Phd2Link::describe() const
{
    // An IPv6 address is bracketed so that its colons stay apart from the port's: "::1" with port
    // 4400 reads "[::1]:4400".
    const QString host = m_options.host.contains(':') ? '[' + m_options.host + ']' : m_options.host;
    return "PHD2 at " + host.toStdString() + ":" + std::to_string(m_options.port);
}

OpenResult Phd2Link::open()
{
    // Once opened, the link stays opened even while it is reconnecting, so a second call succeeds
    // without touching the socket.
    if (m_opened)
        return OpenResult::ok();

    m_socket->abort();
    m_socket->connectToHost(m_options.host, m_options.port);
    if (!m_socket->waitForConnected(m_options.startupWaitMs)) {
        // Error and text are taken before abort() resets the socket. `m_opened` stays false, so no
        // retry is scheduled and the caller may call open() again.
        const QAbstractSocket::SocketError error = m_socket->error();
        const std::string reason = error == QAbstractSocket::SocketTimeoutError
            ? noAnswerWithin(m_options.startupWaitMs)
            : m_socket->errorString().toStdString();
        m_socket->abort();
        m_openFailure = reason;
        return OpenResult::failed("Cannot connect to " + describe() + ": " + reason + ". "
                                 + connectHint(error, m_options.host, m_options.port));
    }
    m_opened = true;
    return OpenResult::ok();
}

PollResult Phd2Link::poll() { return m_session.poll(m_now()); }

// Returns what the session holds now; the answer to a request sent here arrives later through
// onReadyRead().
std::optional<double> Phd2Link::temperature()
{
    askTemperature();
    return m_session.temperature();
}

void Phd2Link::recordingStarted()
{
    if (m_state == State::Connected)
        onReadyRead(); // what has arrived so far came before the recording
    m_session.recordingStarted(m_now());
}

void Phd2Link::askTemperature()
{
    if (m_state != State::Connected)
        return;
    if (const std::optional<std::string> request = m_session.temperatureRequest(m_now()))
        m_socket->write(request->data(), qint64(request->size())); // buffered, never waits
}

void Phd2Link::askPixelScale()
{
    if (m_state != State::Connected)
        return;
    if (const std::optional<std::string> request = m_session.pixelScaleRequest(m_now()))
        m_socket->write(request->data(), qint64(request->size()));
}

void Phd2Link::onConnected()
{
    m_connectTimer.stop();
    // Only attemptReconnect() sets Reconnecting, so the first connection, made from Closed, is not
    // counted.
    if (m_state == State::Reconnecting)
        ++m_reconnections;
    m_state = State::Connected;
    m_lossReason.clear();
    m_session.connected();
    askTemperature(); // the pixel scale first, then the temperature
    emit connectionChanged(true);
}

void Phd2Link::onReadyRead()
{
    const QByteArray bytes = m_socket->readAll();
    m_session.receive(std::string_view(bytes.constData(), std::size_t(bytes.size())), m_now());
    // PHD2 may just have said that its scale changed, or answered what held the scale back.
    askPixelScale();
}

// A single loss can raise both errorOccurred and disconnected; the first call moves to Waiting and
// the second returns at once. A failed attempt arrives here as Reconnecting, so it schedules the
// next try without announcing a disconnection again.
void Phd2Link::onLoss()
{
    // Errors during the start-up wait are that wait's business; one loss gives one retry.
    if (!m_opened || m_state == State::Waiting || m_state == State::Closed)
        return;
    const bool wasConnected = m_state == State::Connected;
    if (wasConnected)
        onReadyRead(); // what PHD2 sent before it went is still good
    if (m_lossReason.empty())
        m_lossReason = lossReason(m_socket->error(), m_socket->errorString());
    m_connectTimer.stop();
    m_state = State::Waiting;
    // Comes after the last bytes were read, so the session sees them before it is told of the
    // loss.
    m_session.disconnected(describe() + ": connection lost, reconnecting");

    const int delay = m_retryMs;
    m_retryTimer.start(delay);
    if (wasConnected)
        emit connectionChanged(false);
    emit reconnectScheduled(delay);
}

void Phd2Link::attemptReconnect()
{
    m_socket->abort(); // while still Waiting, so its signals are ignored
    m_state = State::Reconnecting;
    m_lossReason.clear();
    m_socket->connectToHost(m_options.host, m_options.port);
    m_connectTimer.start(m_options.connectTimeoutMs);
}

std::string Phd2Link::lossText() const
{
    std::string text = describe() + ": connection lost, reconnecting ";
    if (m_state == State::Waiting) {
        // Rounds up and shows at least 1: 3200 ms left reads "in 4 s", and an expired or stopped
        // timer reads "in 1 s".
        const int seconds = int(std::ceil(std::max(m_retryTimer.remainingTime(), 0) / 1000.0));
        text += "in " + std::to_string(std::max(seconds, 1)) + " s";
    } else {
        text += "now";
    }
    return m_lossReason.empty() ? text : text + " (" + m_lossReason + ")";
}

GuiderState Phd2Link::guiderState() const
{
    // An empty state keeps the session's last known one from being shown as current while the link
    // is down.
    if (m_state != State::Connected)
        return {};
    return m_session.guiderState(m_now());
}

std::string Phd2Link::statusText() const
{
    if (!m_opened)
        return m_openFailure.empty() ? std::string() : describe() + ": not connected (" + m_openFailure + ")";
    std::string text = m_state == State::Connected ? std::string() : lossText();
    const auto add = [&text](const std::string &part) { text += (text.empty() ? "" : "; ") + part; };
    const Phd2Counters &c = m_session.counters();
    if (c.dropped > 0)
        add(counted(c.dropped, "guide step", "guide steps") + " dropped (queue full)");
    // Along RA and Dec, steps without those distances are named: a PHD2 that sends none needs X and Y.
    const bool raDec = m_options.session.axes == GuideAxes::RaDec;
    const long withoutRaDec = raDec ? c.stepsWithoutOffsets : 0;
    if (withoutRaDec > 0)
        add(counted(withoutRaDec, "guide step", "guide steps") + " without RA and Dec distances skipped");
    // Steps already named above are taken out of the unreadable count so they are not reported
    // twice. With 5 unreadable, 3 of them without distances, and 1 oversized, the text names 3
    // guide steps and 3 unreadable lines.
    if (c.unreadable - withoutRaDec + c.oversized > 0)
        add(counted(c.unreadable - withoutRaDec + c.oversized, "unreadable line", "unreadable lines") + " skipped");
    return text;
}

} // namespace velmora
