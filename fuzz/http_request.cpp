// The live page's HTTP side: whatever bytes a client sends, in whatever pieces, the
// connection answers the same, every answer is a well-formed response head, a request read
// has a path that starts with '/' and holds no line break, and the parser never claims more
// bytes than it was given or a head beyond its bound.
#include "chunking.h"
#include "fuzz_check.h"
#include "http_connection.h"

#include <cstdint>
#include <string>

using namespace velmora;
using namespace velmora::fuzz;

namespace {

/// Answers with what it read, so a difference in reading shows in the bytes.
HttpResponse echo(const HttpRequest &request)
{
    HttpResponse response;
    response.contentType = "text/plain";
    if (request.method == "HEAD")
        return response; // its body is left out, so the walk below can follow Content-Length
    response.body = request.method + ' ' + request.path + '?' + request.query + (request.keepAlive ? " keep" : " close")
                    + (request.hasBody ? " body " : " ") + request.cookie;
    return response;
}

void checkResponses(std::string_view out, std::string_view input)
{
    // Every response starts with a status line the server wrote, not with client bytes.
    std::size_t at = 0;
    while (at < out.size()) {
        FUZZ_CHECK(out.compare(at, 9, "HTTP/1.1 ") == 0, input);
        const std::size_t headEnd = out.find("\r\n\r\n", at);
        FUZZ_CHECK(headEnd != std::string_view::npos, input);
        const std::string_view head = out.substr(at, headEnd - at);
        const std::size_t lengthAt = head.find("Content-Length: ");
        FUZZ_CHECK(lengthAt != std::string_view::npos, input);
        const std::size_t length = std::stoul(std::string(head.substr(lengthAt + 16)));
        at = headEnd + 4 + length;
        FUZZ_CHECK(at <= out.size(), input);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);

    const HttpParse parse = parseRequestHead(bytes);
    if (parse.status == HttpParse::Status::Ready) {
        FUZZ_CHECK(parse.consumed > 0 && parse.consumed <= bytes.size(), bytes);
        FUZZ_CHECK(parse.consumed <= MaxRequestHeadBytes + 4 + 1024, bytes);
        const std::string &path = parse.request.path;
        FUZZ_CHECK(!path.empty() && path.front() == '/', bytes);
        FUZZ_CHECK(path.find_first_of("\r\n") == std::string::npos, bytes);
        FUZZ_CHECK(parse.request.query.find_first_of("\r\n") == std::string::npos, bytes);
    }

    HttpConnection whole(echo), chunked(echo);
    const HttpConnection::Output wholeOut = whole.receive(bytes);
    std::string chunkedBytes;
    bool chunkedClose = false;
    std::mt19937_64 random = generatorFor(bytes);
    for (std::string_view chunk : chunksOf(bytes, random, 1 + random() % 200)) {
        const HttpConnection::Output out = chunked.receive(chunk);
        FUZZ_CHECK(!chunkedClose || out.bytes.empty(), bytes); // nothing after the close
        chunkedBytes += out.bytes;
        chunkedClose = chunkedClose || out.close;
    }
    FUZZ_CHECK(chunkedBytes == wholeOut.bytes, bytes);
    FUZZ_CHECK(chunkedClose == wholeOut.close, bytes);
    FUZZ_CHECK(whole.closed() == wholeOut.close, bytes);
    checkResponses(wholeOut.bytes, bytes);
    return 0;
}
