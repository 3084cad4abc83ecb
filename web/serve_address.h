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
};

/// Reads "PORT", "ADDRESS:PORT" or "[IPV6]:PORT" into `options`; the error when bad.
/// Without an address the page listens on 127.0.0.1 only.
QString parseServeAddress(const QString &value, ServeOptions &options);

/// The address a user types to open the page, e.g. "http://192.168.1.20:8080/?token=x".
/// A server listening on every interface is shown by this computer's first network
/// address, so the user can type it on a phone.
QString pageAddress(const QHostAddress &listening, quint16 port, const QString &token);

} // namespace velmora
