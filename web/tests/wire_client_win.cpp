/*
 * The Winsock counterpart of the same exchange: send everything, read until the end, and report
 * the bytes and the kind of ending. Errors come from WSAGetLastError rather than errno.
 */
#include "wire_client.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace velmora::test {

WireExchange exchangeOverWire(unsigned short port, const std::string &request, int timeoutMs)
{
    WireExchange result;
    WSADATA data;
    // Winsock must be started before any socket call, and each successful start needs its own
    // WSACleanup, so every later return path calls it.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return result;
    const SOCKET fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (fd == INVALID_SOCKET) {
        WSACleanup();
        return result;
    }
    // Windows takes these timeouts as a DWORD of milliseconds, not as a timeval.
    const DWORD timeout = DWORD(timeoutMs);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&timeout), sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&timeout), sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::closesocket(fd);
        WSACleanup();
        return result;
    }
    result.connected = true;
    for (std::size_t sent = 0; sent < request.size();) {
        const int n = ::send(fd, request.data() + sent, int(request.size() - sent), 0);
        if (n <= 0) {
            result.reset = WSAGetLastError() == WSAECONNRESET;
            break;
        }
        sent += std::size_t(n);
    }
    char buffer[16384];
    for (;;) {
        const int n = ::recv(fd, buffer, int(sizeof buffer), 0);
        if (n > 0) {
            result.received.append(buffer, std::size_t(n));
            continue;
        }
        // An end of stream after a send that met a reset is not orderly. A receive timeout sets
        // neither flag.
        if (n == 0)
            result.orderlyEnd = !result.reset;
        else
            result.reset = result.reset || WSAGetLastError() == WSAECONNRESET;
        break;
    }
    ::closesocket(fd);
    // Comes after closesocket, which still needs Winsock running.
    WSACleanup();
    return result;
}

} // namespace velmora::test
