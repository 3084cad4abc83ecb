/*
 * Shuts down the write half only; negative descriptors are ignored.
 */
#include "half_close.h"

#include <sys/socket.h>

namespace velmora {

void closeSending(qintptr socketDescriptor)
{
    if (socketDescriptor >= 0)
        ::shutdown(int(socketDescriptor), SHUT_WR);
}

} // namespace velmora
