/*
 * Parses HTTP/1.x request heads out of a byte buffer and turns responses into bytes.
 * parseRequestHead looks for the empty line that ends a head, applies the size limit and hands the
 * head to parseHead, which checks it strictly and fills in the request. HttpConnection drives
 * this: it calls again with more bytes after NeedMore, drops the consumed bytes after Ready and
 * sends an errorResponse otherwise. The query and cookie readers work later on the raw strings the
 * parser kept. No state is held between calls.
 */
#include "http_message.h"

#include <algorithm>
#include <cctype>

namespace velmora {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                  // The casts matter because std::tolower is undefined for a negative char, which
                  // a byte from 0x80 up can be.
                  return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
              });
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// An empty text is no token, so an empty method or header name is refused too.
bool isToken(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes in a single pass, so "%2541" gives "%41" and not "A". A '%' without two hex digits after
// it stays as it is: "100%" comes back unchanged. A '+' becomes a blank, while "%2B" gives a real
// plus.
std::string percentDecode(std::string_view text)
{
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '%' && k + 2 < text.size() && hexValue(text[k + 1]) >= 0 && hexValue(text[k + 2]) >= 0) {
            out += char(hexValue(text[k + 1]) * 16 + hexValue(text[k + 2]));
            k += 2;
        } else {
            out += text[k] == '+' ? ' ' : text[k];
        }
    }
    return out;
}

/// Reads the request line and the header lines of a complete head.
HttpParse parseHead(std::string_view head, std::size_t consumed)
{
    HttpParse bad;
    bad.status = HttpParse::Status::Bad;

    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < head.size();) {
        std::size_t end = head.find('\n', start);
        if (end == std::string_view::npos)
            end = head.size();
        std::string_view line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // When the last line has no LF, end is head.size(), so this steps past the end and stops
        // the loop.
        start = end + 1;
    }
    if (lines.empty())
        return bad;

    HttpRequest request;
    const std::string_view first = lines.front();
    const std::size_t space1 = first.find(' ');
    // With no first blank space2 becomes npos as well, so the one test below covers both. Exactly
    // two blanks are accepted: "GET  / HTTP/1.1" is refused for its third.
    const std::size_t space2 = space1 == std::string_view::npos ? space1 : first.find(' ', space1 + 1);
    if (space2 == std::string_view::npos || first.find(' ', space2 + 1) != std::string_view::npos)
        return bad;
    request.method = first.substr(0, space1);
    const std::string_view target = first.substr(space1 + 1, space2 - space1 - 1);
    const std::string_view version = first.substr(space2 + 1);
    if (!isToken(request.method) || target.empty() || target.front() != '/')
        return bad;
    // A target is printable: a blank, '#' or any control byte (a bare CR among them) refuses it.
    if (std::any_of(target.begin(), target.end(), [](char c) {
            // Compared as unsigned, since a signed char from 0x80 up would be negative and count
            // as a control byte.
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u == 0x7f || c == '#';
        }))
        return bad;
    // HTTP/1.0 closes after the answer unless a Connection header further down asks for
    // keep-alive.
    if (version == "HTTP/1.0")
        request.keepAlive = false;
    else if (version != "HTTP/1.1")
        return bad;
    // Without a '?' the position is npos and the whole target becomes the path. Both parts keep
    // their percent escapes here; queryValue decodes only after splitting.
    const std::size_t question = target.find('?');
    request.path = target.substr(0, question);
    if (question != std::string_view::npos)
        request.query = target.substr(question + 1);

    for (std::size_t k = 1; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        // The name must touch its colon: "Host : x" is refused because a blank is not a token
        // character.
        const std::size_t colon = line.find(':');
        // A folded line (starting with blank space) is obsolete and refused.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return bad;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (equalsNoCase(name, "Connection")) {
            if (equalsNoCase(value, "close"))
                request.keepAlive = false;
            else if (equalsNoCase(value, "keep-alive"))
                request.keepAlive = true;
        } else if (equalsNoCase(name, "Content-Length")) {
            // The length is only checked for digits, never converted, so a very long number cannot
            // overflow. "0" and "000" mean no body; any other digits set hasBody, and
            // HttpConnection then closes after its answer.
            if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return bad;
            if (value.find_first_not_of('0') != std::string_view::npos)
                request.hasBody = true;
        } else if (equalsNoCase(name, "Transfer-Encoding")) {
            // Any transfer coding counts as a body, whatever its value, because the end of such a
            // body could only be found by reading it.
            request.hasBody = true;
        } else if (equalsNoCase(name, "Cookie")) {
            // Several Cookie lines are joined with the separator that cookieValue splits at, so it
            // can search them as one list.
            if (!request.cookie.empty())
                request.cookie += "; ";
            request.cookie += value;
        }
    }

    HttpParse result;
    result.status = HttpParse::Status::Ready;
    result.request = std::move(request);
    result.consumed = consumed;
    return result;
}

} // namespace

// Finds one head and reports how far it reaches. For "\r\nGET / HTTP/1.1\r\n\r\n" begin is 2, the
// LF ending the request line is at 17 and after is 20, so 20 bytes are consumed, the leading blank
// line included. Bytes beyond that belong to the next request and are left alone.
HttpParse parseRequestHead(std::string_view bytes)
{
    // Blank lines before a request are allowed and skipped.
    std::size_t begin = 0;
    while (begin < bytes.size() && (bytes[begin] == '\r' || bytes[begin] == '\n'))
        ++begin;

    // The head ends at the first empty line (CR LF CR LF, or LF LF from lenient clients).
    std::size_t end = std::string_view::npos;
    std::size_t after = 0;
    for (std::size_t k = begin; k < bytes.size(); ++k) {
        if (bytes[k] != '\n')
            continue;
        if (k + 1 < bytes.size() && bytes[k + 1] == '\n') {
            end = k;
            after = k + 2;
            break;
        }
        if (k + 2 < bytes.size() && bytes[k + 1] == '\r' && bytes[k + 2] == '\n') {
            end = k;
            after = k + 3;
            break;
        }
    }
    if (end == std::string_view::npos) {
        HttpParse more;
        // An unfinished head is refused as soon as it exceeds the limit, so a client that never
        // sends the empty line cannot make the buffer grow without end. Skipped blank lines do not
        // count.
        more.status = bytes.size() - begin > MaxRequestHeadBytes ? HttpParse::Status::TooLarge : HttpParse::Status::NeedMore;
        return more;
    }
    // The same limit holds for a head that arrived complete in one go, so the result does not
    // depend on how the bytes were split.
    if (after - begin > MaxRequestHeadBytes) {
        HttpParse tooLarge;
        tooLarge.status = HttpParse::Status::TooLarge;
        return tooLarge;
    }
    // The cut falls before the LF that ends the last line, so that line's CR may still be there
    // and is removed next.
    std::string_view head = bytes.substr(begin, end - begin);
    if (!head.empty() && head.back() == '\r')
        head.remove_suffix(1);
    return parseHead(head, after);
}

std::string_view reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

HttpResponse errorResponse(int status)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = std::to_string(status) + " " + std::string(reasonPhrase(status)) + "\n";
    return response;
}

// With headOnly the Content-Length still gives the size of the body left out, as a HEAD answer
// should. The close flag must match what the caller then does with the connection, since the
// client relies on the Connection header.
std::string serialise(const HttpResponse &response, bool headOnly, bool close)
{
    std::string out;
    out.reserve(response.body.size() + 512);
    out += "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(reasonPhrase(response.status)) + "\r\n";
    if (!response.contentType.empty())
        out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    // Nothing is cached (the data are live), sniffed, framed, or leaked through a referrer
    // (the address may hold the token); the page loads nothing from anywhere else.
    out += "Cache-Control: no-store\r\n"
           "X-Content-Type-Options: nosniff\r\n"
           "X-Frame-Options: DENY\r\n"
           "Referrer-Policy: no-referrer\r\n"
           "Content-Security-Policy: default-src 'self'; object-src 'none'; frame-ancestors 'none'; base-uri 'none'\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    if (!headOnly)
        out += response.body;
    return out;
}

// Returns the first match, decoded. Pairs are split before decoding, so an escaped "%26" inside a
// value does not end it: in "a=1%262&b=3" the value of a is "1&2". A missing name and a name
// without a value both give an empty string.
std::string queryValue(std::string_view query, std::string_view name)
{
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (percentDecode(pair.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1));
        // Needed to end the loop: npos + 1 wraps to 0, so remove_prefix would take nothing away
        // and the same pair would come round again.
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return {};
}

// Unlike in queryValue, the name is compared without decoding, and a piece with no '=' is skipped.
// The value is decoded, so one written with percentEncode comes back unchanged.
std::string cookieValue(std::string_view cookies, std::string_view name)
{
    while (!cookies.empty()) {
        const std::size_t semi = cookies.find(';');
        const std::string_view pair = trimmed(cookies.substr(0, semi));
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && trimmed(pair.substr(0, eq)) == name)
            return percentDecode(trimmed(pair.substr(eq + 1)));
        if (semi == std::string_view::npos)
            break;
        cookies.remove_prefix(semi + 1);
    }
    return {};
}

std::string percentEncode(std::string_view text)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            // The high four bits give the first digit and the low four the second: '/' is 0x2F and
            // becomes "%2F". Working on the unsigned byte keeps the index within 0 to 15.
            out += Hex[byte >> 4];
            out += Hex[byte & 0xF];
        }
    }
    return out;
}

} // namespace velmora
