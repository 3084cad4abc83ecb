#include "http_connection.h"

namespace velmora {

void HttpConnection::take(std::string_view bytes)
{
    if (m_closed || bytes.empty())
        return;
    // Answered bytes are let go before the buffer grows.
    if (m_start > 0) {
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes);
    m_begun = true;
}

HttpConnection::Output HttpConnection::answerNext()
{
    Output out;
    if (m_closed)
        return out;
    const std::string_view waiting = std::string_view(m_buffer).substr(m_start);
    const HttpParse parse = parseRequestHead(waiting);
    if (parse.status == HttpParse::Status::NeedMore) {
        // Blank lines before a request are skipped; they are not kept, but the request they
        // begin keeps its deadline.
        if (waiting.find_first_not_of("\r\n") == std::string_view::npos) {
            m_buffer.clear();
            m_start = 0;
        }
        return out;
    }
    if (parse.status != HttpParse::Status::Ready) {
        out.status = parse.status == HttpParse::Status::TooLarge ? 431 : 400;
        out.bytes = serialise(errorResponse(out.status), false, true);
        out.close = m_closed = true;
        m_buffer.clear();
        m_start = 0;
        m_begun = false;
        return out;
    }
    m_start += parse.consumed;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    m_begun = m_start < m_buffer.size();
    const HttpRequest &request = parse.request;
    const HttpResponse response = m_responder(request);
    // A body is never read, so the connection cannot go on after a request with one.
    out.close = !request.keepAlive || request.hasBody || response.status >= 400;
    out.status = response.status;
    out.bytes = serialise(response, request.method == "HEAD", out.close);
    if (out.close) {
        m_closed = true;
        m_buffer.clear();
        m_start = 0;
        m_begun = false;
    }
    return out;
}

HttpConnection::Output HttpConnection::receive(std::string_view bytes)
{
    take(bytes);
    Output all;
    for (;;) {
        Output one = answerNext();
        if (one.bytes.empty())
            break;
        all.bytes += one.bytes;
        all.status = one.status;
        all.close = one.close;
    }
    return all;
}

} // namespace velmora
