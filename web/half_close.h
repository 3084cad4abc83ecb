#pragma once

#include <QtGlobal>

namespace velmora {

/// Ends the sending side of a connected socket (TCP FIN) and leaves its receiving side open.
/// A peer whose last request is still unread when a socket is closed outright gets a reset,
/// which may throw away the answer it was sent; after this the answer arrives whole, and the
/// peer's further bytes can be read and let go until it closes too.
void closeSending(qintptr socketDescriptor);

} // namespace velmora
