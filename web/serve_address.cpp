/*
 * Turns the --serve text into an address and port, settles how a token guards the page, and words
 * the outcome for the user. Parsing must come first, because settleToken judges by the parsed
 * address. It may also write a new token into the same options, so a page address built earlier
 * would lack it.
 */
#include "serve_address.h"

#include "http_message.h"

#include <QNetworkInterface>
#include <QRandomGenerator>

namespace velmora {

QString parseServeAddress(const QString &value, ServeOptions &options)
{
    QString host;
    QString port = value;
    if (value.startsWith('[')) {
        // For "[::1]:8080" the "]:" is at index 4, so the host is the 3 characters "::1" and the
        // port starts at index 6.
        const qsizetype close = value.indexOf(QLatin1String("]:"));
        if (close < 0)
            return QStringLiteral("Bad --serve '%1': write an IPv6 address as [ADDRESS]:PORT.").arg(value);
        host = value.mid(1, close - 1);
        port = value.mid(close + 2);
    } else if (const qsizetype colon = value.lastIndexOf(':'); colon >= 0) {
        host = value.left(colon);
        port = value.mid(colon + 1);
    }
    bool ok = false;
    const uint number = port.toUInt(&ok);
    if (!ok || number < 1 || number > 65535)
        return QStringLiteral("Bad --serve port '%1': give a number from 1 to 65535.").arg(port);

    // Stays loopback when the host is empty, as for "8080" or ":8080".
    QHostAddress address(QHostAddress::LocalHost);
    if (host == QLatin1String("localhost"))
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!host.isEmpty() && !address.setAddress(host))
        return QStringLiteral("Bad --serve address '%1': give this computer's IP address, 0.0.0.0 for every "
                              "interface, or leave it out for this computer only.")
            .arg(host);
    // Written only once port and address have both passed, so a bad value leaves the options
    // untouched.
    options.enabled = true;
    options.address = address;
    options.port = quint16(number);
    return {};
}

TokenRule settleToken(ServeOptions &options)
{
    if (!options.token.isEmpty())
        return TokenRule::Given;
    if (options.address.isLoopback())
        return TokenRule::NotNeeded;
    // Reached only for an empty token beyond loopback; tokenGiven tells a deliberate empty one
    // from none at all.
    if (options.tokenGiven)
        return TokenRule::OpenByChoice;
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    // Padding to 8 digits keeps the length at 32: 0x1f adds "0000001f", not "1f".
    for (const quint32 word : words)
        options.token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return TokenRule::Made;
}

QString pageAddress(const QHostAddress &listening, quint16 port, const QString &token)
{
    QHostAddress shown = listening;
    if (listening == QHostAddress::AnyIPv4 || listening == QHostAddress::Any || listening == QHostAddress::AnyIPv6) {
        // Remains the answer when no interface has a non-loopback IPv4 address.
        shown = QHostAddress(QHostAddress::LocalHost);
        for (const QHostAddress &a : QNetworkInterface::allAddresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) {
                shown = a;
                break;
            }
        }
    }
    const QString host = shown.protocol() == QAbstractSocket::IPv6Protocol ? '[' + shown.toString() + ']' : shown.toString();
    QString text = QStringLiteral("http://%1:%2/").arg(host).arg(port);
    // Encoded so that a token such as "a&b" stays one query value, "a%26b".
    if (!token.isEmpty())
        text += "?token=" + QString::fromStdString(percentEncode(token.toStdString()));
    return text;
}

QString livePageStatus(const QString &address, TokenRule rule, long tokenRefusals)
{
    QString text = "Live page: " + address;
    if (rule == TokenRule::Made)
        text += QStringLiteral(" (token made for this run: the page is open to the network)");
    else if (rule == TokenRule::OpenByChoice)
        text += QStringLiteral(" (warning: no token, anyone on the network can open this page)");
    if (tokenRefusals == 1)
        text += QStringLiteral(" \u00b7 1 request refused for a wrong token");
    else if (tokenRefusals > 1)
        text += QStringLiteral(" \u00b7 %1 requests refused for a wrong token").arg(tokenRefusals);
    return text;
}

} // namespace velmora
