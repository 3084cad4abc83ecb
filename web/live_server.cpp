#include "live_server.h"

#include "half_close.h"

#include <QTcpSocket>

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

/// Qt reads no more than this ahead of us, so a flood waits in the kernel, not here.
constexpr qint64 ReadChunkBytes = 16 * 1024;
/// Closing connections beyond this many are cut at once, without their answer.
constexpr std::size_t MaxClosing = 64;
/// The clients' share of one pass of the event loop; when it is used up, the rest waits a
/// while. The thread then sleeps most of the time even under a flood, so the system wakes it
/// promptly for the tick, and the page costs at most a fifth of a core.
constexpr qint64 PassBudgetNs = 2'000'000;
constexpr int RestAfterFullPassMs = 8;

/// The status a refusal for the token has (see LiveSite).
constexpr int TokenRefusal = 403;

} // namespace

struct LiveServer::Client {
    Client(HttpConnection::Responder responder, quint64 serial, std::string peer)
        : http(std::move(responder)), serial(serial), peer(std::move(peer))
    {
    }
    HttpConnection http;
    quint64 serial;
    std::string peer;           ///< the peer's address, for the token's throttle
    qint64 lastActiveMs = 0;    ///< connected, last answered, or last took bytes
    qint64 requestSinceMs = -1; ///< when the first byte of the request now arriving came; -1: none
    bool scheduled = false;     ///< waiting in m_ready
    std::string heldBytes;       ///< a token refusal, sent once its address's wait is over
    qint64 throttledUntilMs = 0; ///< its address waits out a refusal; it is looked at again then
};

LiveServer::LiveServer(HttpConnection::Responder responder, ServerLimits limits, QObject *parent)
    : QObject(parent), m_responder(std::move(responder)), m_limits(limits)
{
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &LiveServer::acceptConnections);
    // Often enough that no deadline is overrun by more than a quarter of itself.
    m_sweep.setInterval(std::clamp(std::min({m_limits.idleMs, m_limits.requestMs, m_limits.lingerMs}) / 4, 20, 1000));
    connect(&m_sweep, &QTimer::timeout, this, &LiveServer::sweep);
    m_pump.setSingleShot(true);
    m_pump.setTimerType(Qt::PreciseTimer);
    connect(&m_pump, &QTimer::timeout, this, &LiveServer::serveSome);
}

LiveServer::~LiveServer()
{
    m_server.close();
    while (!m_clients.empty())
        drop(m_clients.begin()->first);
    while (!m_closing.empty())
        drop(m_closing.begin()->first);
}

bool LiveServer::listen(const QHostAddress &address, quint16 port, QString *error)
{
    if (!m_server.listen(address, port)) {
        if (error)
            *error = m_server.errorString();
        return false;
    }
    m_sweep.start();
    return true;
}

void LiveServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setReadBufferSize(ReadChunkBytes);
        if (int(m_clients.size()) >= m_limits.maxClients) {
            refuse(socket);
            continue;
        }
        auto client = std::make_unique<Client>(m_responder, m_nextSerial++, socket->peerAddress().toString().toStdString());
        client->lastActiveMs = m_clock.elapsed();
        m_clients.emplace(socket, std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { schedule(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            if (auto it = m_clients.find(socket); it != m_clients.end()) {
                it->second->lastActiveMs = m_clock.elapsed();
                // Under the cap again: the waiting requests are read.
                schedule(socket);
            }
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket); });
        if (socket->bytesAvailable() > 0)
            schedule(socket);
    }
}

void LiveServer::refuse(QTcpSocket *socket)
{
    HttpResponse busy = errorResponse(503);
    busy.headers.emplace_back("Retry-After", "5");
    socket->write(QByteArray::fromStdString(serialise(busy, false, true)));
    linger(socket);
}

void LiveServer::schedule(QTcpSocket *socket)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end() || it->second->scheduled)
        return;
    it->second->scheduled = true;
    m_ready.push_back(socket);
    if (!m_pump.isActive())
        m_pump.start(int(std::max<qint64>(0, m_restUntilMs - m_clock.elapsed())));
}

void LiveServer::serveSome()
{
    QElapsedTimer pass;
    pass.start();
    // One step per client in turn, so a client with many requests waiting cannot hold up
    // the others, and no more than the budget in all.
    while (!m_ready.empty() && pass.nsecsElapsed() < PassBudgetNs) {
        QTcpSocket *socket = m_ready.front();
        m_ready.pop_front();
        const auto it = m_clients.find(socket);
        if (it == m_clients.end())
            continue;
        Client &client = *it->second;
        client.scheduled = false;
        if (step(socket, client) == Step::More) {
            client.scheduled = true;
            m_ready.push_back(socket);
        }
    }
    if (!m_ready.empty()) {
        m_restUntilMs = m_clock.elapsed() + RestAfterFullPassMs;
        m_pump.start(RestAfterFullPassMs);
    }
}

LiveServer::Step LiveServer::step(QTcpSocket *socket, Client &client)
{
    const qint64 now = m_clock.elapsed();
    if (throttled(socket, client, now))
        return Step::Waiting;
    if (!client.heldBytes.empty()) {
        // A refusal always ends its connection.
        finish(socket, std::move(client.heldBytes));
        return Step::Finished;
    }
    if (socket->bytesToWrite() >= m_limits.maxUnsentBytes)
        return Step::Waiting; // bytesWritten schedules it again
    HttpConnection::Output out = client.http.answerNext();
    if (out.bytes.empty()) {
        if (socket->bytesAvailable() <= 0)
            return Step::Waiting;
        const QByteArray bytes = socket->read(ReadChunkBytes);
        // Any byte, a blank line too, starts the request's deadline.
        if (!client.http.midRequest() && !bytes.isEmpty())
            client.requestSinceMs = now;
        client.http.take(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        return Step::More;
    }
    client.lastActiveMs = now;
    client.requestSinceMs = client.http.midRequest() ? now : -1;
    if (out.status == TokenRefusal) {
        // Guessing the token: the answer waits out the address's delay, longer each time.
        m_throttle.refuse(client.peer, now);
        client.heldBytes = std::move(out.bytes);
        emit tokenRefused(m_throttle.refusals());
        return throttled(socket, client, now) ? Step::Waiting : Step::More;
    }
    if (out.close) {
        finish(socket, std::move(out.bytes));
        return Step::Finished;
    }
    socket->write(out.bytes.data(), qint64(out.bytes.size()));
    return Step::More;
}

bool LiveServer::throttled(QTcpSocket *socket, Client &client, qint64 now)
{
    // While its address waits out a token refusal, nothing of this client is read or answered:
    // a right guess answered at once would show itself to a guesser on many connections.
    const qint64 wait = m_throttle.waitMs(client.peer, now);
    if (wait <= 0)
        return false;
    if (client.throttledUntilMs <= now) {
        client.throttledUntilMs = now + wait;
        QTimer::singleShot(int(wait), Qt::PreciseTimer, this, [this, socket, serial = client.serial] {
            if (const auto it = m_clients.find(socket); it != m_clients.end() && it->second->serial == serial)
                schedule(socket);
        });
    }
    return true;
}

void LiveServer::finish(QTcpSocket *socket, std::string lastBytes)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    m_clients.erase(it);
    socket->disconnect(this);
    if (!lastBytes.empty())
        socket->write(lastBytes.data(), qint64(lastBytes.size()));
    linger(socket);
}

void LiveServer::linger(QTcpSocket *socket)
{
    if (m_closing.size() >= MaxClosing) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    Closing &closing = m_closing[socket];
    closing.lastProgressMs = m_clock.elapsed();
    const auto closeSendingWhenSent = [this, socket] {
        const auto it = m_closing.find(socket);
        if (it == m_closing.end())
            return;
        it->second.lastProgressMs = m_clock.elapsed();
        if (!it->second.sendingClosed && socket->bytesToWrite() == 0) {
            closeSending(socket->socketDescriptor());
            it->second.sendingClosed = true;
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, closeSendingWhenSent);
    // What the peer still sends is read and let go, so closing never meets unread bytes
    // (which would reset the connection and could lose the answer on the way).
    connect(socket, &QTcpSocket::readyRead, this, [socket] { socket->skip(socket->bytesAvailable()); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket); });
    socket->skip(socket->bytesAvailable());
    closeSendingWhenSent();
}

void LiveServer::drop(QTcpSocket *socket)
{
    const bool client = m_clients.erase(socket) > 0;
    const bool closing = m_closing.erase(socket) > 0;
    if (!client && !closing)
        return;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LiveServer::sweep()
{
    const qint64 now = m_clock.elapsed();
    std::vector<QTcpSocket *> late, idle, stalled;
    for (const auto &[socket, client] : m_clients) {
        if (!client->heldBytes.empty())
            continue;
        if (client->requestSinceMs >= 0) {
            if (now - client->requestSinceMs > m_limits.requestMs)
                late.push_back(socket);
        } else if (now - client->lastActiveMs > m_limits.idleMs) {
            // One that takes none of its answers is cut; one that has all of them is let go.
            (socket->bytesToWrite() > 0 ? stalled : idle).push_back(socket);
        }
    }
    const std::string timeout = serialise(errorResponse(408), false, true);
    for (QTcpSocket *socket : late)
        finish(socket, timeout);
    for (QTcpSocket *socket : idle)
        finish(socket, {});
    for (QTcpSocket *socket : stalled)
        drop(socket);
    std::vector<QTcpSocket *> gone;
    for (const auto &[socket, closing] : m_closing)
        if (now - closing.lastProgressMs > m_limits.lingerMs)
            gone.push_back(socket);
    for (QTcpSocket *socket : gone)
        drop(socket);
}

} // namespace velmora
