/*
 * Winsock variant: SD_SEND ends sending only, and negative descriptors are ignored.
 */
#include "half_close.h"

#include <winsock2.h>

namespace velmora {

void closeSending(qintptr socketDescriptor)
{
    if (socketDescriptor >= 0)
        ::shutdown(SOCKET(socketDescriptor), SD_SEND);
}

} // namespace velmora
