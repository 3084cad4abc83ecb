#pragma once

#include "http_connection.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <memory>
#include <unordered_map>

class QTcpSocket;

namespace velmora {

/// The bounds that keep a slow, greedy or hostile client from costing the program more
/// than a little memory and time.
struct ServerLimits {
    int maxClients = 32;                ///< the next connection is answered 503 and closed
    qint64 maxUnsentBytes = 256 * 1024; ///< a client with more waiting to be sent is dropped
    int idleMs = 15000;                 ///< a connection that sends no request this long is closed
    int requestMs = 10000;              ///< a request head must arrive whole within this time
};

/// A small HTTP/1.1 server over QTcpServer on the user-interface thread. It never waits on a
/// socket: reading, answering and writing happen in short steps from the event loop, so a
/// client can never hold up a tick. The answers come from `responder`.
class LiveServer : public QObject {
    Q_OBJECT

public:
    LiveServer(HttpConnection::Responder responder, ServerLimits limits = {}, QObject *parent = nullptr);
    ~LiveServer() override;

    /// Starts listening. False with the reason in `error` when the address cannot be used.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const { return m_server.serverPort(); }
    /// Connections being served now (refused ones not counted).
    int clientCount() const { return int(m_clients.size()); }

private:
    struct Client;

    void acceptConnections();
    void refuse(QTcpSocket *socket);
    void readFrom(QTcpSocket *socket);
    void drop(QTcpSocket *socket);
    void sweep();

    HttpConnection::Responder m_responder;
    ServerLimits m_limits;
    QTcpServer m_server;
    QTimer m_sweep;
    QElapsedTimer m_clock;
    std::unordered_map<QTcpSocket *, std::unique_ptr<Client>> m_clients;
    int m_refusing = 0; ///< refused sockets still sending their 503
};

} // namespace velmora
