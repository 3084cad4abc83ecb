#pragma once

#include <string>

namespace velmora::test {

/// How a connection ended, as the client's own system saw it.
struct WireExchange {
    bool connected = false;
    std::string received;  ///< every byte that arrived
    bool orderlyEnd = false; ///< the server closed with a FIN after its last byte
    bool reset = false;      ///< the connection was reset (a lost answer is possible)
};

/// Connects to 127.0.0.1:`port`, sends `request` whole, then reads until the server ends the
/// connection or `timeoutMs` passes. Blocking: run it on a thread of its own while the
/// server's event loop runs. Qt's sockets report a reset as an ordinary end, so this
/// speaks to the system's sockets directly.
WireExchange exchangeOverWire(unsigned short port, const std::string &request, int timeoutMs);

} // namespace velmora::test
