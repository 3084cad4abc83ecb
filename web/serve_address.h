#pragma once

#include <QHostAddress>
#include <QString>

namespace velmora {

/// Where the live page listens, from `--serve` and `--serve-token`.
struct ServeOptions {
    bool enabled = false;       ///< false: nothing listens
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;
    QString token;              ///< empty: no token asked
    bool tokenGiven = false;    ///< --serve-token was given, perhaps empty: the user chose
};

/// The longest token `--serve-token` takes: it rides in every address and cookie, whose
/// request head is bounded.
inline constexpr int MaxTokenLength = 256;

/// Reads "PORT", "ADDRESS:PORT" or "[IPV6]:PORT" into `options`; the error when bad.
/// Without an address the page listens on 127.0.0.1 only.
QString parseServeAddress(const QString &value, ServeOptions &options);

/// How the page is guarded, decided at start.
enum class TokenRule {
    Given,        ///< the user's token
    NotNeeded,    ///< this computer only, no token given
    Made,         ///< beyond this computer without a token given: one was made for this run
    OpenByChoice, ///< beyond this computer with an empty token given: open to anyone
};

/// Makes a random token (128 bits, 32 hex digits) when the page is served beyond this
/// computer and none was given; an empty one given leaves the page open.
TokenRule settleToken(ServeOptions &options);

/// The address a user types to open the page, e.g. "http://192.168.1.20:8080/?token=x".
/// A server listening on every interface is shown by this computer's first network
/// address, so the user can type it on a phone.
QString pageAddress(const QHostAddress &listening, quint16 port, const QString &token);

/// The status line's words for a listening page: its address, what the token rule needs
/// said, and how many requests came with a wrong token.
QString livePageStatus(const QString &address, TokenRule rule, long tokenRefusals);

} // namespace velmora
