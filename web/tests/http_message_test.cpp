/*
 * Checks the HTTP layer from the bottom up without a socket: parsing a request head, decoding
 * query and cookie values, the connection that buffers bytes and answers requests, and the JSON
 * text written into answers. The connection tests feed raw bytes to an HttpConnection whose
 * responder echoes the method and path, so the answer's body shows which request it belongs to.
 * receive takes bytes and returns the answers they complete, while take and answerNext split that
 * work into two steps.
 */
#include "http_connection.h"
#include "json_text.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace velmora {
namespace {

using Status = HttpParse::Status;

TEST(RequestHead, ReadsOrRefusesEachHead)
{
    const struct {
        std::string bytes;
        Status status;
        std::string method, path, query;
        bool keepAlive, hasBody;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", Status::Ready, "GET", "/", "", true, false},
        {"GET /live.json?after=5&x=1 HTTP/1.1\r\n\r\n", Status::Ready, "GET", "/live.json", "after=5&x=1", true, false},
        {"HEAD /live.js HTTP/1.0\r\n\r\n", Status::Ready, "HEAD", "/live.js", "", false, false},
        {"GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", Status::Ready, "GET", "/", "", false, false},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", Status::Ready, "GET", "/", "", true, false},
        {"GET / HTTP/1.1\nHost: lenient\n\n", Status::Ready, "GET", "/", "", true, false},
        {"\r\n\r\nGET / HTTP/1.1\r\n\r\n", Status::Ready, "GET", "/", "", true, false},
        {"POST / HTTP/1.1\r\nContent-Length: 12\r\n\r\n", Status::Ready, "POST", "/", "", true, true},
        {"GET / HTTP/1.1\r\nContent-Length: 000\r\n\r\n", Status::Ready, "GET", "/", "", true, false},
        {"GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", Status::Ready, "GET", "/", "", true, true},
        {"GET / HTTP/1.1\r\nHost: a\r\n", Status::NeedMore, "", "", "", true, false},
        {"GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", Status::Bad, "", "", "", true, false},
        {"GET / HTTP/2.0\r\n\r\n", Status::Bad, "", "", "", true, false},
        {"GET http://host/ HTTP/1.1\r\n\r\n", Status::Bad, "", "", "", true, false},
        {"GET  / HTTP/1.1\r\n\r\n", Status::Bad, "", "", "", true, false},
        {"GET /a b HTTP/1.1\r\n\r\n", Status::Bad, "", "", "", true, false},
        {"GET /a\rb HTTP/1.1\r\n\r\n", Status::Bad, "", "", "", true, false},
        {"GET /a\x7f HTTP/1.1\r\n\r\n", Status::Bad, "", "", "", true, false},
        {"G(T / HTTP/1.1\r\n\r\n", Status::Bad, "", "", "", true, false},
        {"GET / HTTP/1.1\r\n folded: header\r\n\r\n", Status::Bad, "", "", "", true, false},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", Status::Bad, "", "", "", true, false},
        {"GET /" + std::string(MaxRequestHeadBytes, 'a') + " HTTP/1.1\r\n\r\n", Status::TooLarge, "", "", "", true, false},
        {"GET / HTTP/1.1\r\nX: " + std::string(MaxRequestHeadBytes, 'a'), Status::TooLarge, "", "", "", true, false},
    };
    for (const auto &c : cases) {
        // Cut to 60 characters so that a failing oversized row doesn't flood the test output.
        SCOPED_TRACE(c.bytes.substr(0, 60));
        const HttpParse parse = parseRequestHead(c.bytes);
        // A wrong status ends the whole test here, so the rows after it don't run.
        ASSERT_EQ(parse.status, c.status);
        if (c.status != Status::Ready)
            continue;
        EXPECT_EQ(parse.request.method, c.method);
        EXPECT_EQ(parse.request.path, c.path);
        EXPECT_EQ(parse.request.query, c.query);
        EXPECT_EQ(parse.request.keepAlive, c.keepAlive);
        EXPECT_EQ(parse.request.hasBody, c.hasBody);
        // Holds because each Ready row is a head with no body bytes behind it. Blank lines before
        // the request line count as consumed too.
        EXPECT_EQ(parse.consumed, c.bytes.size());
    }
}

TEST(RequestHead, QueryCookiesAndEncoding)
{
    EXPECT_EQ(queryValue("after=12&recording=ab-3", "recording"), "ab-3");
    // An encoded plus (%2B) stays a plus, while a bare plus becomes a space, so decoding has to
    // tell the two apart.
    EXPECT_EQ(queryValue("token=a%2Bb%20c+d", "token"), "a+b c d");
    // Names must match whole: "tokenx" is not "token".
    EXPECT_EQ(queryValue("tokenx=1&token=2", "token"), "2");
    EXPECT_EQ(queryValue("after", "after"), "");
    EXPECT_EQ(queryValue("", "after"), "");
    // A bare semicolon would end the cookie, so it travels as %3B. The space before the next
    // separator is not part of the value.
    EXPECT_EQ(cookieValue("a=1; velmora_token=s%3Bx ;b=2", "velmora_token"), "s;x");
    EXPECT_EQ(cookieValue("xvelmora_token=1", "velmora_token"), "");
    EXPECT_EQ(percentEncode("a b/+&~"), "a%20b%2F%2B%26~");
}

/// Answers every request with its method and path.
HttpResponse echo(const HttpRequest &request)
{
    HttpResponse response;
    response.contentType = "text/plain";
    response.body = request.method + " " + request.path;
    return response;
}

// Two whole requests and the start of a third arrive in one call. Both answers must come back in
// order, and the unfinished "GET /c HT" must wait inside the connection.
TEST(Connection, AnswersPipelinedRequestsInOrderAndSplitOnes)
{
    HttpConnection connection(echo);
    const HttpConnection::Output both =
        connection.receive("GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\nGET /c HT");
    EXPECT_FALSE(both.close);
    const std::size_t a = both.bytes.find("GET /a"), b = both.bytes.find("GET /b");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_TRUE(connection.midRequest());

    // The rest of the third request, one byte at a time.
    std::string third;
    // Each view covers a single character and is valid only during that call. Output is gathered
    // over all the calls, so the check doesn't depend on which byte completes the request.
    for (const char c : std::string("TP/1.1\r\n\r\n"))
        third += connection.receive(std::string_view(&c, 1)).bytes;
    EXPECT_NE(third.find("GET /c"), std::string::npos);
    EXPECT_FALSE(connection.midRequest());
}

TEST(Connection, AnswersOneRequestAtATime)
{
    HttpConnection connection(echo);
    // Only buffers the bytes; each answerNext call below then answers one request at most.
    connection.take("GET /a HTTP/1.1\r\n\r\nGET /b HTTP/1.1\r\n\r\n");
    const HttpConnection::Output a = connection.answerNext();
    EXPECT_NE(a.bytes.find("GET /a"), std::string::npos);
    EXPECT_EQ(a.bytes.find("GET /b"), std::string::npos);
    EXPECT_EQ(a.status, 200);
    EXPECT_TRUE(connection.midRequest()); // the second is waiting
    EXPECT_NE(connection.answerNext().bytes.find("GET /b"), std::string::npos);
    // With nothing left to answer the output is empty, which is how a caller can tell it has
    // caught up.
    EXPECT_TRUE(connection.answerNext().bytes.empty());
    EXPECT_FALSE(connection.midRequest());
    EXPECT_EQ(connection.kept(), 0u);
}

// Sends 20,000 bytes of bare line ends. They must count as a request under way, yet leave nothing
// buffered, and a real request after them must still be answered.
TEST(Connection, BlankLinesBeginARequestButAreNotKept)
{
    HttpConnection connection(echo);
    for (int k = 0; k < 10000; ++k)
        EXPECT_TRUE(connection.receive("\r\n").bytes.empty());
    // Still a request under way (its deadline runs), yet nothing piles up.
    EXPECT_TRUE(connection.midRequest());
    EXPECT_EQ(connection.kept(), 0u);
    EXPECT_NE(connection.receive("GET /late HTTP/1.1\r\n\r\n").bytes.find("GET /late"), std::string::npos);
    EXPECT_FALSE(connection.midRequest());
}

// Covers the cases after which the connection must end: a head that is too large or malformed, a
// request with a body, an HTTP/1.0 client and an explicit close. Even the rows answered 200 must
// ask for the close and announce it in a header.
TEST(Connection, EndsAfterErrorsBodiesAndOldClients)
{
    const struct {
        std::string bytes;
        std::string statusLine;
        bool sendsBody;
    } cases[] = {
        {"GET / HTTP/1.1\r\nX: " + std::string(MaxRequestHeadBytes + 10, 'a'), "HTTP/1.1 431 ", true},
        {"garbage\r\n\r\n", "HTTP/1.1 400 ", true},
        {"GET / HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello", "HTTP/1.1 200 ", true},
        {"GET / HTTP/1.0\r\n\r\n", "HTTP/1.1 200 ", true},
        {"HEAD /x HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 ", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 40));
        HttpConnection connection(echo);
        const HttpConnection::Output out = connection.receive(c.bytes);
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(out.bytes.rfind(c.statusLine, 0), 0u) << out.bytes;
        EXPECT_TRUE(out.close);
        EXPECT_NE(out.bytes.find("Connection: close\r\n"), std::string::npos);
        // The 4 skips the blank line's "\r\n\r\n", leaving just the body.
        const std::string body = out.bytes.substr(out.bytes.find("\r\n\r\n") + 4);
        EXPECT_EQ(!body.empty(), c.sendsBody);
        // Nothing more is read or answered.
        EXPECT_TRUE(connection.receive("GET / HTTP/1.1\r\n\r\n").bytes.empty());
    }
}

TEST(Connection, HeadGivesTheLengthWithoutTheBody)
{
    HttpConnection connection(echo);
    const std::string out = connection.receive("HEAD /page HTTP/1.1\r\n\r\n").bytes;
    EXPECT_NE(out.find("Content-Length: 10\r\n"), std::string::npos); // "HEAD /page"
    // The answer ends with the head's blank line, so no body bytes follow it.
    EXPECT_EQ(out.substr(out.size() - 4), "\r\n\r\n");
}

TEST(JsonText, EveryStringComesOutAsValidJson)
{
    // The NUL string needs its explicit length of 8, or it would stop at "nul". The last two rows
    // are not valid UTF-8: stray bytes, and an encoded surrogate.
    const std::string texts[] = {
        "plain",  "quote \" and \\ backslash", "line\nbreak\ttab\r", std::string("nul\0byte", 8),
        "</script>", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "bad \xC3 utf8 \xFF\xFE", "\xED\xA0\x80 surrogate",
    };
    for (const std::string &text : texts) {
        std::string json = "[";
        appendJsonString(json, text);
        json += "]";
        SCOPED_TRACE(json);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError);
        // With no raw "<" in the output, a text such as "</script>" can't end a script element the
        // JSON might be placed in.
        EXPECT_EQ(json.find('<'), std::string::npos);
        // Only "plain" and the text that starts with \xC3 are compared exactly. The "bad" row has
        // that byte at index 4, so it isn't picked; invalid bytes can't come back unchanged.
        if (text == "plain" || text.find('\xC3') == 0) {
            EXPECT_EQ(doc.array().at(0).toString().toStdString(), text);
        }
    }
    std::string numbers;
    appendJsonNumber(numbers, 0.1f);
    numbers += ' ';
    appendJsonNumber(numbers, -2.5);
    numbers += ' ';
    appendJsonNumber(numbers, std::numeric_limits<float>::quiet_NaN());
    numbers += ' ';
    appendJsonNumber(numbers, -std::numeric_limits<double>::infinity());
    // The float prints as 0.1, not as its widened double 0.10000000149. JSON has no NaN or
    // infinity, so both become null.
    EXPECT_EQ(numbers, "0.1 -2.5 null null");
}

} // namespace
} // namespace velmora
