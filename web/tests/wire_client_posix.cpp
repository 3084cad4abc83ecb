/*
 * Plays one request and answer over a blocking POSIX socket and records how the connection ended,
 * using errno to tell a reset from other failures.
 */
#include "wire_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace velmora::test {

WireExchange exchangeOverWire(unsigned short port, const std::string &request, int timeoutMs)
{
    WireExchange result;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return result;
    // 1500 ms becomes 1 s and 500000 µs, since the microsecond part must stay below one million.
    timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return result;
    }
    result.connected = true;
    for (std::size_t sent = 0; sent < request.size();) {
        // MSG_NOSIGNAL makes a broken connection return EPIPE instead of raising SIGPIPE, which
        // would end the test process. A send may take only part of the request, hence the loop.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            result.reset = errno == ECONNRESET || errno == EPIPE;
            // Reading still follows a failed send, because part of an answer may already have
            // arrived.
            break;
        }
        sent += std::size_t(n);
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            result.received.append(buffer, std::size_t(n));
            continue;
        }
        // Zero means the peer closed; a timeout is negative and leaves both flags as they were.
        if (n == 0)
            result.orderlyEnd = !result.reset;
        else
            result.reset = result.reset || errno == ECONNRESET;
        break;
    }
    ::close(fd);
    return result;
}

} // namespace velmora::test
