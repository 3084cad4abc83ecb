#pragma once

#include "http_message.h"

#include <functional>
#include <string>
#include <string_view>

namespace velmora {

/// One client connection's HTTP side, without the socket: bytes in, response bytes out.
/// Requests are answered in order (pipelining works); a bad or oversized head is answered
/// with 400 or 431 and ends the connection, and so does a request that carries a body,
/// since the server never reads one.
class HttpConnection {
public:
    using Responder = std::function<HttpResponse(const HttpRequest &)>;

    explicit HttpConnection(Responder responder) : m_responder(std::move(responder)) {}

    /// What to send after some received bytes, and whether to close once it is sent.
    struct Output {
        std::string bytes;
        bool close = false;
    };

    /// Takes received bytes; answers every request they complete.
    Output receive(std::string_view bytes);

    /// True while part of a request head has arrived but not all of it.
    bool midRequest() const { return !m_buffer.empty(); }
    bool closed() const { return m_closed; }

private:
    Responder m_responder;
    std::string m_buffer;
    bool m_closed = false;
};

} // namespace velmora
