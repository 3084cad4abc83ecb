#pragma once

#include "http_message.h"

#include <functional>
#include <string>
#include <string_view>

namespace velmora {

/// One client connection's HTTP side, without the socket: bytes in, response bytes out.
/// Requests are answered in order (pipelining works), one at a time, so the caller decides
/// how much to answer before it looks at its other work; a bad or oversized head is answered
/// with 400 or 431 and ends the connection, and so does a request that carries a body, since
/// the server never reads one.
class HttpConnection {
public:
    using Responder = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpConnection(Responder responder) : m_responder(std::move(responder)) {}

    /// What to send for one answered request, and whether to close once it is sent.
    struct Output {
        std::string bytes;
        bool close = false;
        int status = 0; ///< of the last answer in `bytes`; 0 when nothing was answered
    };

    /// Keeps received bytes until they are answered.
    void take(std::string_view bytes);

    /// Answers the first whole request kept, if there is one; `bytes` is empty when the
    /// request now arriving is not whole yet.
    Output answerNext();

    /// Takes received bytes and answers every request they complete.
    Output receive(std::string_view bytes);

    /// True from the first byte of a request, blank lines included, until it is answered.
    bool midRequest() const { return m_begun; }
    /// Bytes kept and not answered yet.
    std::size_t kept() const { return m_buffer.size() - m_start; }
    bool closed() const { return m_closed; }

private:
    Responder m_responder;
    std::string m_buffer;
    std::size_t m_start = 0; ///< where the unanswered bytes begin in m_buffer
    bool m_begun = false;
    bool m_closed = false;
};

} // namespace velmora
