#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// HTTP/1.1 requests and responses as the live page's server reads and writes them.
/// Socket-free, so every rule is tested on bytes.
namespace velmora {

/// One request's head. The server reads no bodies: a request that has one is answered and
/// its connection closed.
struct HttpRequest {
    std::string method;   ///< as sent, e.g. "GET"
    std::string path;     ///< the target up to '?', not decoded
    std::string query;    ///< after '?', not decoded
    bool keepAlive = true;
    bool hasBody = false;
    std::string cookie;   ///< every Cookie header, joined with "; "
};

/// What reading the bytes received so far gave.
struct HttpParse {
    enum class Status { NeedMore, Ready, Bad, TooLarge };
    Status status = Status::NeedMore;
    HttpRequest request;     ///< when Ready
    std::size_t consumed = 0; ///< bytes of the head, when Ready
};

/// The largest request head (request line and headers) the server reads.
inline constexpr std::size_t MaxRequestHeadBytes = 8192;

/// Reads the request head at the start of `bytes`.
HttpParse parseRequestHead(std::string_view bytes);

/// A response before it is written out.
struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers; ///< beyond the usual ones
};

/// A short plain-text response for an error status ("404 Not Found").
HttpResponse errorResponse(int status);

/// The bytes of a response. `headOnly` leaves out the body (HEAD), `close` says the
/// connection ends after it.
std::string serialise(const HttpResponse &response, bool headOnly, bool close);

/// The reason phrase of a status ("Not Found").
std::string_view reasonPhrase(int status);

/// The value of `name` in a query ("a=1&b=2"), percent-decoded; empty when absent.
std::string queryValue(std::string_view query, std::string_view name);
/// The value of the cookie `name` in a Cookie header's value; empty when absent.
std::string cookieValue(std::string_view cookies, std::string_view name);
/// `text` with everything outside letters, digits and "-._~" percent-encoded.
std::string percentEncode(std::string_view text);

} // namespace velmora
