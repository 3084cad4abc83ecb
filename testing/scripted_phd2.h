#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <string>

namespace velmora::test {

/// A PHD2 event server played by the test: listens on 127.0.0.1, sends the connect catch-up
/// to every client, then whatever the test scripts; keeps the lines the client sent.
class ScriptedPhd2 : public QObject {
public:
    explicit ScriptedPhd2(std::string catchUp) : m_catchUp(std::move(catchUp))
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                m_client = socket;
                ++connections;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
                send(m_catchUp);
            }
        });
    }

    /// Listens on `port`, any free one when 0.
    bool listen(quint16 port = 0)
    {
        if (!m_server.listen(QHostAddress::LocalHost, port))
            return false;
        this->port = m_server.serverPort();
        return true;
    }
    /// PHD2 quits: the client's connection closes and nobody listens any more.
    void quit()
    {
        if (m_client)
            m_client->close();
        m_server.close();
    }
    void send(const std::string &bytes)
    {
        if (m_client)
            m_client->write(bytes.data(), qint64(bytes.size()));
    }
    bool hasClient() const { return m_client && m_client->state() == QAbstractSocket::ConnectedState; }
    /// Written but not yet taken by the kernel.
    qint64 unsent() const { return m_client ? m_client->bytesToWrite() : 0; }

    quint16 port = 0;
    int connections = 0;
    QList<QByteArray> received; ///< lines from the client, without their line end

private:
    void readFrom(QTcpSocket *socket)
    {
        m_pending += socket->readAll();
        for (qsizetype lf = m_pending.indexOf('\n'); lf >= 0; lf = m_pending.indexOf('\n')) {
            received.append(m_pending.left(lf).trimmed());
            m_pending.remove(0, lf + 1);
        }
    }

    std::string m_catchUp;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_pending;
};

} // namespace velmora::test
