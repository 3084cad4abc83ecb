#include "http_connection.h"

namespace velmora {

HttpConnection::Output HttpConnection::receive(std::string_view bytes)
{
    Output out;
    if (m_closed)
        return out;
    m_buffer.append(bytes);

    while (!m_closed) {
        const HttpParse parse = parseRequestHead(m_buffer);
        if (parse.status == HttpParse::Status::NeedMore)
            break;
        if (parse.status != HttpParse::Status::Ready) {
            const int status = parse.status == HttpParse::Status::TooLarge ? 431 : 400;
            out.bytes += serialise(errorResponse(status), false, true);
            m_closed = true;
            break;
        }
        m_buffer.erase(0, parse.consumed);
        const HttpRequest &request = parse.request;
        const HttpResponse response = m_responder(request);
        // A body is never read, so the connection cannot go on after a request with one.
        const bool close = !request.keepAlive || request.hasBody || response.status >= 400;
        out.bytes += serialise(response, request.method == "HEAD", close);
        m_closed = close;
    }
    if (m_closed)
        m_buffer.clear();
    // Blank lines between requests are no request in progress.
    if (m_buffer.find_first_not_of("\r\n") == std::string::npos)
        m_buffer.clear();
    out.close = m_closed;
    return out;
}

} // namespace velmora
