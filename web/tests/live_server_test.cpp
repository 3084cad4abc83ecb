// The live page's server over real sockets on 127.0.0.1: methods, paths, the token, the
// limits, catching up after a gap, and many clients at once.
#include "live_server.h"
#include "live_site.h"
#include "serve_address.h"

#include "fakes.h"
#include "page_copy.h"
#include "tracking_engine.h"
#include "wire_client.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

using namespace velmora;

namespace {

/// A reply as read off the wire.
struct Reply {
    // Stays 0 until a whole reply was taken, so a request that times out fails the comparison with
    // the expected status instead of passing by chance.
    int status = 0;
    QByteArray head;
    QByteArray body;
    // The polling loops go by this alone: `head` may already be filled while the body is still on
    // its way.
    bool complete = false;
};

/// Reads one reply from `buffer` when it is all there, and removes it.
Reply takeReply(QByteArray &buffer, bool headOnly = false)
{
    // The head ends at the first blank line. While that line or part of the body is missing, the
    // buffer is left as it was, so the caller can append more bytes and call again.
    Reply reply;
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    reply.head = buffer.left(end);
    // Searched in a lower-case copy, so the spelling of the header name does not matter. The 16
    // skips "content-length: " with its space, and a reply without the header counts as one with
    // an empty body.
    const qsizetype at = reply.head.toLower().indexOf("content-length: ");
    const qsizetype length = at < 0 ? 0 : reply.head.mid(at + 16).split('\r').first().toLongLong();
    // The answer to a HEAD request announces the length of a body that is not sent. Counting it
    // would make the caller wait for bytes that never come. The 4 is the blank line itself.
    const qsizetype total = end + 4 + (headOnly ? 0 : length);
    if (buffer.size() < total)
        return reply;
    // In "HTTP/1.1 200 OK" the three digits start at offset 9.
    reply.status = reply.head.mid(9, 3).toInt();
    reply.body = buffer.mid(end + 4, total - end - 4);
    reply.complete = true;
    // Removes this reply only. With pipelined requests the start of the next one may already be
    // behind it.
    buffer.remove(0, total);
    return reply;
}

/// A client that speaks HTTP/1.1 by hand over one connection.
class Client {
public:
    // Returns before the connection stands, so a test calls connected() before it relies on the
    // socket.
    explicit Client(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }

    // waitForConnected() does not need the server's code to run: the system completes the
    // handshake for a listening socket. A client can therefore be connected here before the server
    // has counted it.
    bool connected() { return socket.state() == QAbstractSocket::ConnectedState || socket.waitForConnected(3000); }

    // The server runs in this same thread, so the wait has to turn the event loop: that sends the
    // request, lets the server answer and brings the bytes back. After 5 seconds an empty Reply is
    // returned, with status 0.
    Reply ask(const QByteArray &request, bool headOnly = false)
    {
        socket.write(request);
        Reply reply;
        const bool answered = QTest::qWaitFor([&] {
            // Read before the state is looked at, so an answer followed at once by a close is
            // still taken.
            buffer += socket.readAll();
            reply = takeReply(buffer, headOnly);
            return reply.complete || socket.state() == QAbstractSocket::UnconnectedState;
        }, 5000);
        return answered ? reply : Reply{};
    }

    // `extra` holds whole header lines, each with its own "\r\n", because the blank line that ends
    // the head follows it directly.
    Reply get(const QByteArray &target, const QByteArray &extra = {})
    {
        return ask("GET " + target + " HTTP/1.1\r\nHost: test\r\n" + extra + "\r\n");
    }

    /// Waits until the server closed the connection.
    bool closedByServer(int ms = 5000)
    {
        // Goes on collecting while it waits, so a test can look in `buffer` afterwards for an
        // answer that came just before the close.
        return QTest::qWaitFor([&] {
            buffer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        }, ms);
    }

    QTcpSocket socket;
    // Bytes received but not yet taken as a reply. They are kept from one call to the next, and
    // some tests fill and parse them directly.
    QByteArray buffer;
};

// The source keeps a reference to the caller's flag, not a copy, so the flag must outlive the
// source. A temporary must not be passed here.
LiveSource recordingOnly(const bool &recording)
{
    LiveSource source;
    source.recording = [&recording] { return recording; };
    return source;
}

/// An engine with a scripted guider whose effects feed the live page, and the page's server.
struct Rig {
    // The order of the members matters: they are built from top to bottom and destroyed from
    // bottom to top. `sound` needs `log`, `feed` needs `recording`, and `engine` needs all that
    // stands above it. The server goes first at the end, while the site its handler calls is still
    // there.
    test::EffectLog log;
    test::ScriptedLink link;
    test::ManualClock clock;
    test::RecordingSound sound{log};
    bool recording = true;
    LiveFeed feed{recordingOnly(recording), "run"};
    TrackingEngine engine{link, clock, sound, feed, "ae35.wav", "sorry.wav"};
    std::unique_ptr<LiveSite> site;
    std::unique_ptr<LiveServer> server;

    explicit Rig(ServerLimits limits = {}, std::string token = {}, std::vector<PageFile> files = {})
    {
        // These 11 bytes are the length that the HEAD test expects to see announced.
        files.push_back({"/index.html", "text/html", "<p>page</p>"});
        engine.openLink();
        engine.startUpInitialise();
        engine.startRecording();
        site = std::make_unique<LiveSite>(std::move(files), feed, std::move(token));
        // The handler keeps `this`, so a Rig has to stay where it was built.
        server = std::make_unique<LiveServer>([this](const HttpRequest &r) { return site->respond(r); }, limits);
        QString error;
        // Port 0 lets the system pick a free one, so test runs do not collide; the tests ask the
        // server for the number. A failure is only logged here and shows up when a client cannot
        // connect.
        const bool ok = server->listen(QHostAddress::LocalHost, 0, &error);
        if (!ok)
            qWarning() << "listen failed:" << error;
    }

    void record(int samples)
    {
        // The two values repeat after 41 and 29 steps, so within one call a pair comes back only
        // after 41 * 29 = 1189 samples. A lost or swapped sample then shows in a comparison. Each
        // round adds one link sample, moves the clock on by 0.2 and ticks once, and the sample
        // counts in the tests rest on that.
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
    // Each request names the number of samples already held, so the answers continue where the
    // copy stops. The limit of 100 rounds turns an endless catch-up into a false result.
    for (int guard = 0; guard < 100; ++guard) {
        const Reply reply = client.get("/live.json?after=" + QByteArray::number(page.samples.size())
                                       + "&recording=" + page.recordingId.toUtf8());
        // A timeout arrives here too, as status 0.
        if (reply.status != 200)
            return false;
        if (page.take(QJsonDocument::fromJson(reply.body).object()))
            return true;
    }
    return false;
}

} // namespace

// QTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after. A test that needs a server builds its own Rig, so no connections or
// refusal counts carry over. Unless a test starts a thread, clients and server share one event
// loop, and the server gets on with its work only while that loop turns.
class LiveServerTest : public QObject {
    Q_OBJECT

private slots:
    void theAddressTheUserTypes()
    {
        // The port is written out even when it is 80, the default for http.
        QCOMPARE(pageAddress(QHostAddress::LocalHost, 8080, {}), QString("http://127.0.0.1:8080/"));
        // A bare & would start another parameter and cut the token short, so it becomes %26, and
        // the space becomes %20.
        QCOMPARE(pageAddress(QHostAddress("192.168.1.20"), 80, "night 42&x"),
                 QString("http://192.168.1.20:80/?token=night%2042%26x"));
        // An IPv6 address needs the brackets, or its colons could not be told from the one before
        // the port.
        QCOMPARE(pageAddress(QHostAddress("::1"), 8080, {}), QString("http://[::1]:8080/"));
        // Every interface: shown by an address a phone can reach, never 0.0.0.0.
        const QString any = pageAddress(QHostAddress::AnyIPv4, 8080, {});
        // The host depends on the machine that runs the test, so only the ending is fixed.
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
        // A refusal ends the connection, while a 200 leaves it open for the next request.
        if (status != 200)
            QVERIFY(client.closedByServer());
    }

    void headAndKeepAlive()
    {
        Rig rig;
        Client client(rig.server->port());
        QVERIFY(client.connected());
        // The true tells takeReply that no body follows, although the head announces 11 bytes.
        const Reply head = client.ask("HEAD / HTTP/1.1\r\n\r\n", true);
        QCOMPARE(head.status, 200);
        QVERIFY(head.head.contains("Content-Length: 11"));
        QVERIFY(head.body.isEmpty());
        // The same connection serves the next requests, pipelined or not.
        const Reply page = client.get("/");
        QCOMPARE(page.body, QByteArray("<p>page</p>"));
        // Both requests go out in one write, so the server may find the second already waiting
        // when it has read the first.
        client.socket.write("GET / HTTP/1.1\r\n\r\nGET /live.json HTTP/1.1\r\n\r\n");
        Reply first, second;
        QVERIFY(QTest::qWaitFor([&] {
            client.buffer += client.socket.readAll();
            if (!first.complete)
                first = takeReply(client.buffer);
            // The second reply is looked for only when the first is out of the buffer; otherwise
            // the first would be taken for it. One pass can take both.
            if (first.complete && !second.complete)
                second = takeReply(client.buffer);
            return second.complete;
        }, 5000));
        QCOMPARE(first.body, QByteArray("<p>page</p>"));
        QVERIFY(second.body.startsWith("{\"recording_id\""));
        // Still one client: all the requests above went over a single connection.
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
        // The token in the address is answered with a cookie, and a later request can then leave
        // the token out of its address.
        const Reply first = withAddress.get("/?token=night42");
        QCOMPARE(first.status, 200);
        QVERIFY(first.head.contains("Set-Cookie: velmora_token=night42;"));

        // A new connection shows that the cookie alone is enough, not something remembered about
        // the earlier connection.
        Client withCookie(rig.server->port());
        QVERIFY(withCookie.connected());
        QCOMPARE(withCookie.get("/live.json", "Cookie: velmora_token=night42\r\n").status, 200);
    }

    void tokenRules()
    {
        const struct {
            const char *address;
            const char *token;
            bool given;
            TokenRule rule;
        } cases[] = {
            {"127.0.0.1", "", false, TokenRule::NotNeeded},
            {"::1", "", true, TokenRule::NotNeeded},
            {"127.0.0.1", "night42", true, TokenRule::Given},
            {"0.0.0.0", "night42", true, TokenRule::Given},
            {"0.0.0.0", "", false, TokenRule::Made},
            {"192.168.1.20", "", false, TokenRule::Made},
            {"::", "", false, TokenRule::Made},
            {"0.0.0.0", "", true, TokenRule::OpenByChoice},
        };
        QStringList made;
        for (const auto &c : cases) {
            ServeOptions options;
            options.enabled = true;
            options.address = QHostAddress(QString(c.address));
            options.token = c.token;
            options.tokenGiven = c.given;
            // settleToken works on the options themselves: a made token is written into them, and
            // in the other cases the token stays as it was.
            const TokenRule rule = settleToken(options);
            QVERIFY2(rule == c.rule, c.address);
            if (rule == TokenRule::Made) {
                // 128 random bits, different every time.
                QVERIFY2(QRegularExpression("^[0-9a-f]{32}$").match(options.token).hasMatch(), qPrintable(options.token));
                // Three rows lead to a made token, so each new one is compared with those before
                // it.
                QVERIFY(!made.contains(options.token));
                made << options.token;
            } else {
                QCOMPARE(options.token, QString(c.token));
            }
        }

        const QString address = "http://192.168.1.20:8080/?token=" + made.front();
        // With no refusals the line ends after the note on the token. The cases further down cover
        // the singular for 1 and the plural for 12.
        QCOMPARE(livePageStatus(address, TokenRule::Made, 0),
                 "Live page: " + address + " (token made for this run: the page is open to the network)");
        QCOMPARE(livePageStatus("http://192.168.1.20:8080/", TokenRule::OpenByChoice, 0),
                 QString("Live page: http://192.168.1.20:8080/ (warning: no token, anyone on the network can open "
                         "this page)"));
        QCOMPARE(livePageStatus("http://127.0.0.1:8080/", TokenRule::NotNeeded, 0), QString("Live page: http://127.0.0.1:8080/"));
        QCOMPARE(livePageStatus("http://h:1/?token=a", TokenRule::Given, 1),
                 QString::fromUtf8("Live page: http://h:1/?token=a \u00b7 1 request refused for a wrong token"));
        QCOMPARE(livePageStatus("http://h:1/?token=a", TokenRule::Given, 12),
                 QString::fromUtf8("Live page: http://h:1/?token=a \u00b7 12 requests refused for a wrong token"));
    }

    void wrongTokensAreSlowedAndCounted()
    {
        Rig rig({}, "night42");
        long signalled = 0;
        QObject::connect(rig.server.get(), &LiveServer::tokenRefused, [&](long total) { signalled = total; });
        // Each wrong guess from this address waits longer than the one before: 100, 200, 400 ms.
        const qint64 least[] = {100, 200, 400};
        // One guess at a time, each on its own connection that is closed before the next begins.
        // The growing wait therefore belongs to the address and not to the connection.
        for (const qint64 wait : least) {
            Client guess(rig.server->port());
            QVERIFY(guess.connected());
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(guess.get("/?token=guess").status, 403);
            // The 5 ms leave room for a timer that fires slightly early.
            QVERIFY2(clock.elapsed() >= wait - 5, qPrintable(QString::number(clock.elapsed())));
            QVERIFY(guess.closedByServer());
        }
        // The signal carries the running total, so the last one says 3 and not 1.
        QCOMPARE(rig.server->tokenRefusals(), 3);
        QCOMPARE(signalled, 3);
        // The right token is answered at once, and not counted.
        Client right(rig.server->port());
        QVERIFY(right.connected());
        QCOMPARE(right.get("/?token=night42").status, 200);
        QCOMPARE(rig.server->tokenRefusals(), 3);
    }

    void guessingOnManyConnectionsAtOnceIsNoFaster()
    {
        // Guesses sent together on several connections: each waits for the refusal before it,
        // and a right token waits too, so its quick answer cannot give it away.
        Rig rig({}, "night42");
        QElapsedTimer clock;
        clock.start();
        // All the times are read from the one clock started above, so they can be subtracted from
        // each other.
        std::vector<qint64> refusedAt;
        QObject::connect(rig.server.get(), &LiveServer::tokenRefused, [&](long) { refusedAt.push_back(clock.elapsed()); });
        std::vector<std::unique_ptr<Client>> guesses;
        for (int k = 0; k < 4; ++k) {
            guesses.push_back(std::make_unique<Client>(rig.server->port()));
            QVERIFY(guesses.back()->connected());
        }
        Client right(rig.server->port());
        QVERIFY(right.connected());

        // The first guess goes alone and its refusal is awaited. Only then is the address known
        // for a wrong token when the right one arrives among the other guesses.
        guesses.front()->socket.write("GET /?token=guess0 HTTP/1.1\r\n\r\n");
        QTRY_COMPARE(refusedAt.size(), std::size_t(1));
        for (int k = 1; k < 4; ++k)
            guesses[std::size_t(k)]->socket.write("GET /?token=guess" + QByteArray::number(k) + " HTTP/1.1\r\n\r\n");
        QCOMPARE(right.get("/?token=night42").status, 200);
        // The right token may be answered no sooner than 100 ms after the first refusal, less 5 ms
        // for the timer.
        QVERIFY2(clock.elapsed() >= refusedAt.front() + 100 - 5,
                 qPrintable(QString("refused at %1 ms, right one answered at %2 ms").arg(refusedAt.front()).arg(clock.elapsed())));

        for (const auto &guess : guesses) {
            // The refusals come one after another with growing gaps, so the last connection needs
            // more than the usual 5 seconds as its limit.
            QVERIFY(guess->closedByServer(10000));
            QVERIFY2(guess->buffer.startsWith("HTTP/1.1 403 "), guess->buffer.constData());
        }
        QCOMPARE(refusedAt.size(), std::size_t(4));
        for (std::size_t k = 1; k < refusedAt.size(); ++k) {
            // The shift doubles the gap: 100, 200 and 400 ms for k = 1, 2 and 3, each less the 5
            // ms of tolerance.
            const qint64 least = (qint64(100) << (k - 1)) - 5;
            QVERIFY2(refusedAt[k] - refusedAt[k - 1] >= least,
                     qPrintable(QString("refusal %1 came %2 ms after the one before").arg(k).arg(refusedAt[k] - refusedAt[k - 1])));
        }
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
        // A connected client is not yet a counted one. Without this wait the extra client could
        // arrive before all 32 places are taken.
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
        // The server has to notice the closed socket first; a client that came earlier could still
        // be refused.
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
        // The head has no blank line at its end, so the server must refuse it for its size and
        // cannot wait for the rest.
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

        // Sends nothing at all, so the 300 ms idle limit is the one that closes it.
        Client idle(rig.server->port());
        QVERIFY(idle.connected());
        QVERIFY(idle.closedByServer());

        // Trickling a head byte by byte keeps the connection busy, but not past the deadline.
        Client trickle(rig.server->port());
        QVERIFY(trickle.connected());
        // 224 bytes at one every 100 ms would take over 22 seconds, so the head cannot be finished
        // within the 5 second wait.
        const QByteArray head = "GET / HTTP/1.1\r\nX-Slow: " + QByteArray(200, 'a');
        int sent = 0;
        QElapsedTimer clock;
        clock.start();
        const bool closed = QTest::qWaitFor([&] {
            // Byte number `sent` is due after sent * 100 ms. These gaps are well below the idle
            // limit of 300 ms, so only the 600 ms for a whole request can end the connection.
            if (sent < head.size() && clock.elapsed() > sent * 100) {
                trickle.socket.write(head.mid(sent, 1));
                ++sent;
            }
            return trickle.socket.state() == QAbstractSocket::UnconnectedState;
        }, 5000);
        QVERIFY(closed);
        QVERIFY(sent < head.size());
        // An earlier close would mean that the idle limit had struck although bytes kept coming.
        QVERIFY(clock.elapsed() >= 600);
    }

    void aClientThatReadsSlowlyGetsEveryAnswer_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("style sheet") << QByteArray("/live.css");
        QTest::newRow("data") << QByteArray("/live.json?after=0");
    }

    void aClientThatReadsSlowlyGetsEveryAnswer()
    {
        // 100 pipelined requests whose answers are far more than the cap: the server stops
        // reading while they wait, and answers the rest as the client takes them.
        QFETCH(QByteArray, target);
        ServerLimits limits;
        limits.maxUnsentBytes = 16 * 1024;
        // 100 style sheets of 3000 bytes are 300 kB against a cap of 16 KiB.
        Rig rig(limits, {}, {{"/live.css", "text/css", std::string(3000, 'c')}});
        rig.record(300); // each data answer is some 8 kB
        Client client(rig.server->port());
        QVERIFY(client.connected());
        QByteArray requests;
        for (int k = 0; k < 100; ++k)
            requests += "GET " + target + " HTTP/1.1\r\n\r\n";
        // Qt stops reading from the system once it holds 4096 bytes, so the answers back up
        // towards the server.
        client.socket.setReadBufferSize(4096);
        client.socket.write(requests);
        // The event loop turns during this wait, so the server goes on working while the test
        // takes nothing.
        QTest::qWait(300); // reads nothing for a while
        int answered = 0;
        QVERIFY(QTest::qWaitFor([&] {
            client.buffer += client.socket.readAll();
            for (Reply reply = takeReply(client.buffer); reply.complete; reply = takeReply(client.buffer)) {
                // Ends the wait early; the count then stays below 100 and the comparison after it
                // fails.
                if (reply.status != 200)
                    return true;
                ++answered;
            }
            return answered == 100 || client.socket.state() == QAbstractSocket::UnconnectedState;
        }, 10000));
        QCOMPARE(answered, 100);
        QCOMPARE(rig.server->clientCount(), 1);
    }

    void aClientThatDoesNotReadIsClosedAtTheDeadline()
    {
        ServerLimits limits;
        limits.maxUnsentBytes = 64 * 1024;
        limits.requestMs = 400; // its requests wait unread: the deadline of the next one runs
        Rig rig(limits);
        rig.record(1000); // each data answer is some 25 kB

        Client greedy(rig.server->port());
        // 400 answers of some 25 kB are about 10 MB, and this client keeps only 1 KiB of them at a
        // time.
        greedy.socket.setReadBufferSize(1024); // takes almost nothing off the wire
        QVERIFY(greedy.connected());
        Client polite(rig.server->port());
        QVERIFY(polite.connected());
        // Both must be counted first, or the 1 expected later could mean that the second had not
        // been let in yet.
        QTRY_COMPARE(rig.server->clientCount(), 2);

        QByteArray requests;
        for (int k = 0; k < 400; ++k)
            requests += "GET /live.json?after=0 HTTP/1.1\r\n\r\n";
        greedy.socket.write(requests);
        // The program never waits on it: the other client is served meanwhile.
        QCOMPARE(polite.get("/").status, 200);
        // Only the polite client is left, and still served.
        QTRY_COMPARE_WITH_TIMEOUT(rig.server->clientCount(), 1, 5000);
        QCOMPARE(polite.get("/").status, 200);
        QCOMPARE(rig.server->clientCount(), 1);
    }

    void aFloodIsServedAPieceAtATime()
    {
        // A client on another thread pipelines 600 requests for the whole recording and reads
        // every answer. Between the pieces of work the event loop turns, so the program's own
        // timers (the tick) keep their time: a timer that fires at every turn counts them.
        Rig rig;
        rig.record(1000);
        constexpr int Requests = 600;
        const quint16 port = rig.server->port();
        std::atomic<int> answered{0};
        std::atomic<bool> done{false};
        // This thread has no event loop of its own, so it uses the blocking waits of the socket.
        // The socket is made inside the thread because it may only be used there.
        std::thread flood([&] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(3000)) {
                QByteArray requests;
                for (int k = 0; k < Requests; ++k)
                    requests += "GET /live.json?after=0 HTTP/1.1\r\n\r\n";
                socket.write(requests);
                QByteArray buffer;
                // Five seconds without data end the loop, so a server that stalls cannot hold the
                // thread for good.
                while (answered < Requests && socket.waitForReadyRead(5000)) {
                    buffer += socket.readAll();
                    for (Reply reply = takeReply(buffer); reply.complete && reply.status == 200; reply = takeReply(buffer))
                        ++answered;
                }
            }
            // Set on failure too, so the main thread stops waiting whatever happened; `answered`
            // tells how it went.
            done = true;
        });
        int turns = 0;
        QTimer everyTurn;
        everyTurn.setInterval(0);
        QObject::connect(&everyTurn, &QTimer::timeout, [&] { ++turns; });
        everyTurn.start();
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 60000);
        everyTurn.stop();
        // Joined before any check: a failing check returns from the test, and destroying a thread
        // that was not joined ends the program.
        flood.join();
        QVERIFY(finished);
        // Fewer would mean a failed connection, a status other than 200 or a stall.
        QCOMPARE(answered.load(), Requests);
        // At most a few requests are answered per turn (a whole read of 16 KiB was some 350).
        QVERIFY2(turns >= Requests / 20, qPrintable(QString::number(turns)));
    }

    void blankLinesDoNotHoldThePlaces()
    {
        // Every place taken by a client that sends a blank line every 100 ms: the lines count
        // as the start of a request, whose deadline closes the connection with a 408.
        ServerLimits limits;
        limits.maxClients = 4;
        limits.requestMs = 600;
        // Far beyond the length of the test, so that only the request deadline can close these
        // connections.
        limits.idleMs = 60000;
        Rig rig(limits);
        std::vector<std::unique_ptr<Client>> holders;
        for (int k = 0; k < 4; ++k) {
            holders.push_back(std::make_unique<Client>(rig.server->port()));
            QVERIFY(holders.back()->connected());
            // The first blank line goes out at once, so every deadline is already running when the
            // clock below starts.
            holders.back()->socket.write("\r\n");
        }
        QTRY_COMPARE(rig.server->clientCount(), 4);
        QElapsedTimer clock;
        clock.start();
        QTimer blanks;
        blanks.setInterval(100);
        QObject::connect(&blanks, &QTimer::timeout, [&] {
            for (const auto &holder : holders)
                if (holder->socket.state() == QAbstractSocket::ConnectedState)
                    holder->socket.write("\r\n");
        });
        blanks.start();

        // A real client is let in within the deadline and a little more.
        int status = 0;
        // While the places are held a new client is turned away, so each round tries with a fresh
        // connection after a short pause.
        while (status != 200 && clock.elapsed() < 5000) {
            Client real(rig.server->port());
            QVERIFY(real.connected());
            status = real.get("/").status;
            if (status != 200)
                QTest::qWait(50);
        }
        QCOMPARE(status, 200);
        QVERIFY2(clock.elapsed() < 600 + 1000, qPrintable(QString::number(clock.elapsed())));
        for (const auto &holder : holders) {
            // The 408 came while other clients were being served and has waited in the socket;
            // closedByServer moves it into `buffer` for the next check.
            QVERIFY(holder->closedByServer());
            QVERIFY2(holder->buffer.startsWith("HTTP/1.1 408 Request Timeout\r\n"), holder->buffer.constData());
        }
    }

    void everyRefusalIsAnAnswerThenAnOrderlyClose_data()
    {
        QTest::addColumn<int>("places");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("statusLine");
        // More bytes follow each request that the server never reads: closing on them
        // outright would reset the connection.
        const QByteArray tail(64 * 1024, 'x');
        // With 0 places even the first client is one too many.
        QTest::newRow("no place left") << 0 << "GET / HTTP/1.1\r\n\r\n" + tail << QByteArray("HTTP/1.1 503 ");
        QTest::newRow("head too large") << 4 << "GET / HTTP/1.1\r\nX-Filler: " + QByteArray(20000, 'a') + tail
                                        << QByteArray("HTTP/1.1 431 ");
        QTest::newRow("bad request") << 4 << "\x16\x03\x01 hello\r\n\r\n" + tail << QByteArray("HTTP/1.1 400 ");
        // 70000 bytes are announced but only 65536 follow, so the refusal has to come from the
        // head alone and cannot wait for the body.
        QTest::newRow("a body") << 4 << "POST / HTTP/1.1\r\nContent-Length: 70000\r\n\r\n" + tail
                                << QByteArray("HTTP/1.1 405 ");
    }

    void everyRefusalIsAnAnswerThenAnOrderlyClose()
    {
        QFETCH(int, places);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, statusLine);
        ServerLimits limits;
        limits.maxClients = places;
        Rig rig(limits);
        const quint16 port = rig.server->port();
        std::atomic<bool> done{false};
        test::WireExchange exchange;
        std::thread client([&] {
            // The exchange runs on its own thread because the server needs this one. `exchange` is
            // written before `done` is set and read only after the join, so the threads never
            // touch it together.
            exchange = test::exchangeOverWire(port, request.toStdString(), 5000);
            done = true;
        });
        const bool finished = QTest::qWaitFor([&] { return done.load(); }, 10000);
        client.join();
        QVERIFY(finished);
        QVERIFY(exchange.connected);
        QVERIFY2(QByteArray::fromStdString(exchange.received).startsWith(statusLine), exchange.received.c_str());
        // The right status line is not enough: the connection must also end in order, since a
        // reset can cost a client an answer it has not read yet.
        QVERIFY(exchange.orderlyEnd);
        QVERIFY(!exchange.reset);
        QTRY_COMPARE(rig.server->clientCount(), 0);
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
        // 30 rounds of 50 make the 1500 samples. The steady client follows each round, so it never
        // has more than 50 to fetch.
        for (int k = 0; k < 30; ++k) {
            rig.record(50);
            QVERIFY(catchUp(steady, steadyClient));
        }
        Client back(rig.server->port());
        QVERIFY(back.connected());
        // The copy still holds its first 20 samples and the recording's id, so it asks for what
        // comes after sample 20 and not for everything again.
        QVERIFY(catchUp(away, back));
        QCOMPARE(steady.samples.size(), 1520);
        // Equal sizes alone would miss a sample sent twice in place of another, so the contents
        // are compared as well.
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
            // The writes below are only queued; the server sees them once the first wait turns the
            // event loop, so the 20 requests reach it together.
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
                // One request per round, so each answer has to bring all 7 new samples for the
                // total to be 10 * 7 = 70.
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

// Gives the tests an event loop without a display. The .moc include is needed because the class
// with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(LiveServerTest)
#include "live_server_test.moc"
