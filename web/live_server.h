#pragma once

#include "http_connection.h"
#include "token_throttle.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <deque>
#include <memory>
#include <unordered_map>

class QTcpSocket;

namespace velmora {

/// The bounds that keep a slow, greedy or hostile client from costing the program more
/// than a little memory and time.
struct ServerLimits {
    int maxClients = 32;                ///< the next connection is answered 503 and closed
    qint64 maxUnsentBytes = 256 * 1024; ///< a client's requests wait while more than this waits to be sent
    int idleMs = 15000;                 ///< a connection with no request and no progress this long is closed
    int requestMs = 10000;              ///< a request must arrive whole within this time of its first byte
    int lingerMs = 2000;                ///< a closing connection has this long to take its last answer
};

/// A small HTTP/1.1 server over QTcpServer on the user-interface thread. It never waits on a
/// socket, and the work it does for its clients in one pass of the event loop is bounded in
/// time (2 ms, then a rest of 8 ms when more waits), so whatever the clients send, a timer of
/// the program (the tick) is late by a few milliseconds at most. A client's requests are read only while its unsent answers are under
/// the cap. Every refusal is an HTTP answer, sent before the connection is closed gently.
class LiveServer : public QObject {
    Q_OBJECT

public:
    LiveServer(HttpConnection::Responder responder, ServerLimits limits = {}, QObject *parent = nullptr);
    ~LiveServer() override;

    /// Starts listening. False with the reason in `error` when the address cannot be used.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const { return m_server.serverPort(); }
    /// Connections being served now (refused and closing ones not counted).
    int clientCount() const { return int(m_clients.size()); }
    /// Requests refused for a missing or wrong token (403) since the start.
    long tokenRefusals() const { return m_throttle.refusals(); }

signals:
    /// A request was refused for its token; `total` since the start.
    void tokenRefused(long total);

private:
    struct Client;
    /// A connection whose last answer is going out; it no longer holds a client's place.
    struct Closing {
        qint64 lastProgressMs = 0; ///< when it was closed or last took bytes
        bool sendingClosed = false;
    };
    enum class Step { Waiting, More, Finished };

    void acceptConnections();
    void refuse(QTcpSocket *socket);
    void schedule(QTcpSocket *socket);
    void serveSome();
    Step step(QTcpSocket *socket, Client &client);
    /// True while `client`'s address waits out a token refusal; it is scheduled again after.
    bool throttled(QTcpSocket *socket, Client &client, qint64 now);
    void finish(QTcpSocket *socket, std::string lastBytes);
    void linger(QTcpSocket *socket);
    void drop(QTcpSocket *socket);
    void sweep();

    HttpConnection::Responder m_responder;
    ServerLimits m_limits;
    QTcpServer m_server;
    QTimer m_sweep;
    QTimer m_pump;
    QElapsedTimer m_clock;
    TokenThrottle m_throttle;
    std::unordered_map<QTcpSocket *, std::unique_ptr<Client>> m_clients;
    std::unordered_map<QTcpSocket *, Closing> m_closing;
    std::deque<QTcpSocket *> m_ready; ///< clients with bytes to read or requests to answer, in turn
    qint64 m_restUntilMs = 0; ///< after a pass that used its whole budget, the next waits
    quint64 m_nextSerial = 1;
};

} // namespace velmora
