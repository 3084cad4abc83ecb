#include "live_server.h"

#include <QTcpSocket>

#include <vector>

namespace velmora {

namespace {

constexpr qint64 ReadChunkBytes = 16 * 1024;
/// Refused connections beyond this many are cut at once, without the 503.
constexpr int MaxRefusing = 64;
constexpr int RefusalMs = 2000;

} // namespace

struct LiveServer::Client {
    explicit Client(HttpConnection::Responder responder) : http(std::move(responder)) {}
    HttpConnection http;
    qint64 lastActiveMs = 0;   ///< last byte received or sent
    qint64 requestSinceMs = -1; ///< when the request head now arriving began; -1: none
};

LiveServer::LiveServer(HttpConnection::Responder responder, ServerLimits limits, QObject *parent)
    : QObject(parent), m_responder(std::move(responder)), m_limits(limits)
{
    m_clock.start();
    connect(&m_server, &QTcpServer::newConnection, this, &LiveServer::acceptConnections);
    m_sweep.setInterval(1000);
    connect(&m_sweep, &QTimer::timeout, this, &LiveServer::sweep);
}

LiveServer::~LiveServer()
{
    // Refused sockets die with m_server below; their signals must not reach this object.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>())
        socket->disconnect(this);
    m_server.close();
    while (!m_clients.empty())
        drop(m_clients.begin()->first);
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
        if (int(m_clients.size()) >= m_limits.maxClients) {
            refuse(socket);
            continue;
        }
        // Qt reads no more than this ahead of us, so a flood waits in the kernel, not here.
        socket->setReadBufferSize(ReadChunkBytes);
        auto client = std::make_unique<Client>(m_responder);
        client->lastActiveMs = m_clock.elapsed();
        m_clients.emplace(socket, std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            if (auto it = m_clients.find(socket); it != m_clients.end())
                it->second->lastActiveMs = m_clock.elapsed();
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { drop(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket); });
    }
}

void LiveServer::refuse(QTcpSocket *socket)
{
    if (m_refusing >= MaxRefusing) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_refusing;
    HttpResponse busy = errorResponse(503);
    busy.headers.emplace_back("Retry-After", "5");
    const std::string bytes = serialise(busy, false, true);
    socket->write(bytes.data(), qint64(bytes.size()));
    socket->disconnectFromHost();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this] { --m_refusing; });
    // A peer that never reads its 503 does not keep the socket.
    QTimer::singleShot(RefusalMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

void LiveServer::readFrom(QTcpSocket *socket)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    Client &client = *it->second;
    const qint64 now = m_clock.elapsed();
    client.lastActiveMs = now;

    while (socket->bytesAvailable() > 0) {
        const QByteArray bytes = socket->read(ReadChunkBytes);
        if (bytes.isEmpty())
            break;
        const bool wasMidRequest = client.http.midRequest();
        const HttpConnection::Output out = client.http.receive(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (!out.bytes.empty()) {
            if (socket->bytesToWrite() + qint64(out.bytes.size()) > m_limits.maxUnsentBytes) {
                drop(socket);
                return;
            }
            socket->write(out.bytes.data(), qint64(out.bytes.size()));
        }
        if (out.close) {
            // Sent first, then closed; sweep() cuts a peer that never takes the bytes.
            socket->disconnectFromHost();
            return;
        }
        if (!client.http.midRequest())
            client.requestSinceMs = -1;
        else if (!wasMidRequest || client.requestSinceMs < 0)
            client.requestSinceMs = now;
    }
}

void LiveServer::drop(QTcpSocket *socket)
{
    const auto it = m_clients.find(socket);
    if (it == m_clients.end())
        return;
    m_clients.erase(it);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LiveServer::sweep()
{
    const qint64 now = m_clock.elapsed();
    std::vector<QTcpSocket *> stale;
    for (const auto &[socket, client] : m_clients) {
        const bool idle = now - client->lastActiveMs > m_limits.idleMs;
        const bool slowRequest = client->requestSinceMs >= 0 && now - client->requestSinceMs > m_limits.requestMs;
        if (idle || slowRequest)
            stale.push_back(socket);
    }
    for (QTcpSocket *socket : stale)
        drop(socket);
}

} // namespace velmora
