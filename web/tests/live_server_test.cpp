// The live page's server over real sockets on 127.0.0.1: methods, paths, the token, the
// limits, catching up after a gap, and many clients at once.
#include "live_server.h"
#include "live_site.h"
#include "serve_address.h"

#include "fakes.h"
#include "page_copy.h"
#include "tracking_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace velmora;

namespace {

/// A reply as read off the wire.
struct Reply {
    int status = 0;
    QByteArray head;
    QByteArray body;
    bool complete = false;
};

/// Reads one reply from `buffer` when it is all there, and removes it.
Reply takeReply(QByteArray &buffer, bool headOnly = false)
{
    Reply reply;
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    reply.head = buffer.left(end);
    const qsizetype at = reply.head.toLower().indexOf("content-length: ");
    const qsizetype length = at < 0 ? 0 : reply.head.mid(at + 16).split('\r').first().toLongLong();
    const qsizetype total = end + 4 + (headOnly ? 0 : length);
    if (buffer.size() < total)
        return reply;
    reply.status = reply.head.mid(9, 3).toInt();
    reply.body = buffer.mid(end + 4, total - end - 4);
    reply.complete = true;
    buffer.remove(0, total);
    return reply;
}

/// A client that speaks HTTP/1.1 by hand over one connection.
class Client {
public:
    explicit Client(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }

    bool connected() { return socket.state() == QAbstractSocket::ConnectedState || socket.waitForConnected(3000); }

    Reply ask(const QByteArray &request, bool headOnly = false)
    {
        socket.write(request);
        Reply reply;
        const bool answered = QTest::qWaitFor([&] {
            buffer += socket.readAll();
            reply = takeReply(buffer, headOnly);
            return reply.complete || socket.state() == QAbstractSocket::UnconnectedState;
        }, 5000);
        return answered ? reply : Reply{};
    }

    Reply get(const QByteArray &target, const QByteArray &extra = {})
    {
        return ask("GET " + target + " HTTP/1.1\r\nHost: test\r\n" + extra + "\r\n");
    }

    /// Waits until the server closed the connection.
    bool closedByServer(int ms = 5000)
    {
        return QTest::qWaitFor([&] {
            buffer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }, ms);
    }

    QTcpSocket socket;
    QByteArray buffer;
};

LiveSource recordingOnly(const bool &recording)
{
    LiveSource source;
    source.recording = [&recording] { return recording; };
    return source;
}

/// An engine with a scripted guider whose effects feed the live page, and the page's server.
struct Rig {
    test::EffectLog log;
    test::ScriptedLink link;
    test::ManualClock clock;
    test::RecordingSound sound{log};
    bool recording = true;
    LiveFeed feed{recordingOnly(recording), "run"};
    TrackingEngine engine{link, clock, sound, feed, "ae35.wav", "sorry.wav"};
    std::unique_ptr<LiveSite> site;
    std::unique_ptr<LiveServer> server;

    explicit Rig(ServerLimits limits = {}, std::string token = {})
    {
        engine.openLink();
        engine.startUpInitialise();
        engine.startRecording();
        site = std::make_unique<LiveSite>(std::vector<PageFile>{{"/index.html", "text/html", "<p>page</p>"}}, feed,
                                          std::move(token));
        server = std::make_unique<LiveServer>([this](const HttpRequest &r) { return site->respond(r); }, limits);
        QString error;
        const bool ok = server->listen(QHostAddress::LocalHost, 0, &error);
        if (!ok)
            qWarning() << "listen failed:" << error;
    }

    void record(int samples)
    {
        for (int k = 0; k < samples; ++k) {
            link.add(0.01 * (k % 41) - 0.2, 0.3 - 0.017 * (k % 29));
            clock.now += 0.2f;
            engine.tick();
        }
    }
};

/// Asks for the page's data until the copy holds every sample. False when an answer was not 200.
bool catchUp(test::PageCopy &page, Client &client)
{
    for (int guard = 0; guard < 100; ++guard) {
        const Reply reply = client.get("/live.json?after=" + QByteArray::number(page.samples.size())
                                       + "&recording=" + page.recordingId.toUtf8());
        if (reply.status != 200)
            return false;
        if (page.take(QJsonDocument::fromJson(reply.body).object()))
            return true;
    }
    return false;
}

} // namespace

class LiveServerTest : public QObject {
    Q_OBJECT

private slots:
    void theAddressTheUserTypes()
    {
        QCOMPARE(pageAddress(QHostAddress::LocalHost, 8080, {}), QString("http://127.0.0.1:8080/"));
        QCOMPARE(pageAddress(QHostAddress("192.168.1.20"), 80, "night 42&x"),
                 QString("http://192.168.1.20:80/?token=night%2042%26x"));
        QCOMPARE(pageAddress(QHostAddress("::1"), 8080, {}), QString("http://[::1]:8080/"));
        // Every interface: shown by an address a phone can reach, never 0.0.0.0.
        const QString any = pageAddress(QHostAddress::AnyIPv4, 8080, {});
        QVERIFY2(!any.contains("0.0.0.0") && any.endsWith(":8080/"), qPrintable(any));
    }

    void methodsAndPaths_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::newRow("page") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 200;
        QTest::newRow("data") << QByteArray("GET /live.json?after=0 HTTP/1.1\r\n\r\n") << 200;
        QTest::newRow("post") << QByteArray("POST /live.json HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc") << 405;
        QTest::newRow("put") << QByteArray("PUT / HTTP/1.1\r\n\r\n") << 405;
        QTest::newRow("unknown path") << QByteArray("GET /etc/passwd HTTP/1.1\r\n\r\n") << 404;
        QTest::newRow("dot dot") << QByteArray("GET /../config.txt HTTP/1.1\r\n\r\n") << 404;
        QTest::newRow("garbage") << QByteArray("\x16\x03\x01 hello\r\n\r\n") << 400;
    }

    void methodsAndPaths()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        Rig rig;
        Client client(rig.server->port());
        QVERIFY(client.connected());
        QCOMPARE(client.ask(request).status, status);
        if (status != 200)
            QVERIFY(client.closedByServer());
    }

    void headAndKeepAlive()
    {
        Rig rig;
        Client client(rig.server->port());
        QVERIFY(client.connected());
        const Reply head = client.ask("HEAD / HTTP/1.1\r\n\r\n", true);
        QCOMPARE(head.status, 200);
        QVERIFY(head.head.contains("Content-Length: 11"));
        QVERIFY(head.body.isEmpty());
        // The same connection serves the next requests, pipelined or not.
        const Reply page = client.get("/");
        QCOMPARE(page.body, QByteArray("<p>page</p>"));
        client.socket.write("GET / HTTP/1.1\r\n\r\nGET /live.json HTTP/1.1\r\n\r\n");
        Reply first, second;
        QVERIFY(QTest::qWaitFor([&] {
            client.buffer += client.socket.readAll();
            if (!first.complete)
                first = takeReply(client.buffer);
            if (first.complete && !second.complete)
                second = takeReply(client.buffer);
            return second.complete;
        }, 5000));
        QCOMPARE(first.body, QByteArray("<p>page</p>"));
        QVERIFY(second.body.startsWith("{\"recording_id\""));
        QCOMPARE(rig.server->clientCount(), 1);
    }

    void token()
    {
        Rig rig({}, "night42");
        Client without(rig.server->port());
        QVERIFY(without.connected());
        QCOMPARE(without.get("/").status, 403);

        Client withAddress(rig.server->port());
        QVERIFY(withAddress.connected());
        const Reply first = withAddress.get("/?token=night42");
        QCOMPARE(first.status, 200);
        QVERIFY(first.head.contains("Set-Cookie: velmora_token=night42;"));

        Client withCookie(rig.server->port());
        QVERIFY(withCookie.connected());
        QCOMPARE(withCookie.get("/live.json", "Cookie: velmora_token=night42\r\n").status, 200);
    }

    void theClientAfterTheLastGets503()
    {
        ServerLimits limits;
        limits.maxClients = 32;
        Rig rig(limits);
        std::vector<std::unique_ptr<Client>> clients;
        for (int k = 0; k < 32; ++k) {
            clients.push_back(std::make_unique<Client>(rig.server->port()));
            QVERIFY(clients.back()->connected());
        }
        QTRY_COMPARE(rig.server->clientCount(), 32);

        Client extra(rig.server->port());
        QVERIFY(extra.connected());
        const Reply refused = extra.get("/");
        QCOMPARE(refused.status, 503);
        QVERIFY(refused.head.contains("Retry-After:"));
        QVERIFY(extra.closedByServer());
        // Those let in are served as before.
        QCOMPARE(clients.front()->get("/").status, 200);

        // A place that frees up is taken by the next client.
        clients.pop_back();
        QTRY_COMPARE(rig.server->clientCount(), 31);
        Client next(rig.server->port());
        QVERIFY(next.connected());
        QCOMPARE(next.get("/").status, 200);
    }

    void anOversizedRequestIsRefused()
    {
        Rig rig;
        Client client(rig.server->port());
        QVERIFY(client.connected());
        const Reply reply = client.ask("GET / HTTP/1.1\r\nX-Filler: " + QByteArray(20000, 'a'));
        QCOMPARE(reply.status, 431);
        QVERIFY(client.closedByServer());
        QTRY_COMPARE(rig.server->clientCount(), 0);
    }

    void idleAndSlowRequestsAreClosed()
    {
        ServerLimits limits;
        limits.idleMs = 300;
        limits.requestMs = 600;
        Rig rig(limits);

        Client idle(rig.server->port());
        QVERIFY(idle.connected());
        QVERIFY(idle.closedByServer());

        // Trickling a head byte by byte keeps the connection busy, but not past the deadline.
        Client trickle(rig.server->port());
        QVERIFY(trickle.connected());
        const QByteArray head = "GET / HTTP/1.1\r\nX-Slow: " + QByteArray(200, 'a');
        int sent = 0;
        QElapsedTimer clock;
        clock.start();
        const bool closed = QTest::qWaitFor([&] {
            if (sent < head.size() && clock.elapsed() > sent * 100) {
                trickle.socket.write(head.mid(sent, 1));
                ++sent;
            }
            return trickle.socket.state() == QAbstractSocket::UnconnectedState;
        }, 5000);
        QVERIFY(closed);
        QVERIFY(sent < head.size());
        QVERIFY(clock.elapsed() >= 600);
    }

    void aClientThatDoesNotReadIsDropped()
    {
        ServerLimits limits;
        limits.maxUnsentBytes = 64 * 1024;
        limits.idleMs = 60000;
        Rig rig(limits);
        rig.record(1000); // each data answer is some 25 kB

        Client greedy(rig.server->port());
        greedy.socket.setReadBufferSize(1024); // takes almost nothing off the wire
        QVERIFY(greedy.connected());
        Client polite(rig.server->port());
        QVERIFY(polite.connected());
        QTRY_COMPARE(rig.server->clientCount(), 2);

        QByteArray requests;
        for (int k = 0; k < 40; ++k)
            requests += "GET /live.json?after=0 HTTP/1.1\r\n\r\n";
        bool dropped = false;
        for (int round = 0; round < 50 && !dropped; ++round) {
            greedy.socket.write(requests);
            dropped = QTest::qWaitFor([&] { return rig.server->clientCount() < 2; }, 100);
        }
        QVERIFY(dropped);
        // The program never waited on it: the other client is served at once.
        QCOMPARE(polite.get("/").status, 200);
    }

    void aClientAwayForAWhileCatchesUp()
    {
        Rig rig;
        rig.record(20);
        Client steadyClient(rig.server->port()), awayClient(rig.server->port());
        QVERIFY(steadyClient.connected());
        QVERIFY(awayClient.connected());
        test::PageCopy steady, away;
        QVERIFY(catchUp(steady, steadyClient));
        QVERIFY(catchUp(away, awayClient));

        // The away client's connection drops; it comes back on a new one 1500 samples later.
        awayClient.socket.abort();
        for (int k = 0; k < 30; ++k) {
            rig.record(50);
            QVERIFY(catchUp(steady, steadyClient));
        }
        Client back(rig.server->port());
        QVERIFY(back.connected());
        QVERIFY(catchUp(away, back));
        QCOMPARE(steady.samples.size(), 1520);
        QCOMPARE(away.samples, steady.samples);
    }

    void twentyClientsFollowTogether()
    {
        Rig rig;
        std::vector<std::unique_ptr<Client>> clients;
        std::vector<test::PageCopy> followers(20);
        for (int k = 0; k < 20; ++k) {
            clients.push_back(std::make_unique<Client>(rig.server->port()));
            QVERIFY(clients.back()->connected());
        }
        for (int round = 0; round < 10; ++round) {
            rig.record(7);
            // All ask at once, then read their answers.
            for (int k = 0; k < 20; ++k)
                clients[std::size_t(k)]->socket.write("GET /live.json?after=" + QByteArray::number(followers[std::size_t(k)].samples.size())
                                                      + "&recording=" + followers[std::size_t(k)].recordingId.toUtf8() + " HTTP/1.1\r\n\r\n");
            for (int k = 0; k < 20; ++k) {
                Client &c = *clients[std::size_t(k)];
                Reply reply;
                QVERIFY(QTest::qWaitFor([&] {
                    c.buffer += c.socket.readAll();
                    reply = takeReply(c.buffer);
                    return reply.complete;
                }, 5000));
                QCOMPARE(reply.status, 200);
                followers[std::size_t(k)].take(QJsonDocument::fromJson(reply.body).object());
            }
        }
        QCOMPARE(rig.server->clientCount(), 20);
        for (const test::PageCopy &f : followers) {
            QCOMPARE(f.samples.size(), 70);
            QCOMPARE(f.samples, followers.front().samples);
        }
    }
};

QTEST_GUILESS_MAIN(LiveServerTest)
#include "live_server_test.moc"
