/*
 * Converts a guider link to and from five keys in a QSettings store. Reading starts from the
 * default LinkOptions and overwrites host, port, file and axes only once the stored value has
 * passed its check; the kind is settled first, as it decides whether the address or the replay
 * file is looked at. Writing stores all five whatever the kind.
 */
#include "guider_preferences.h"

#include <QSettings>

namespace velmora {

namespace {

const QString KindKey = QStringLiteral("guider/kind");
const QString HostKey = QStringLiteral("guider/phd2Host");
const QString PortKey = QStringLiteral("guider/phd2Port");
const QString FileKey = QStringLiteral("guider/replayFile");
const QString AxesKey = QStringLiteral("guider/axes");

} // namespace

QString axesKey(GuideLogAxes axes) { return axes == GuideLogAxes::RaDec ? QStringLiteral("radec") : QStringLiteral("xy"); }

RememberedGuider readRememberedGuider(const QSettings &preferences)
{
    RememberedGuider remembered;
    if (!preferences.contains(KindKey))
        return remembered;
    const QString key = preferences.value(KindKey).toString();
    const LinkChoice *choice = linkChoiceByKey(key.toStdString());
    // `present` stays false here, but `link` may already carry the new kind or address, so callers
    // must test `present` before using `link`.
    const auto leaveOut = [&](const QString &why) {
        remembered.problem = QStringLiteral("The guider chosen before is not used (%1); the default is.").arg(why);
        return remembered;
    };
    if (!choice)
        return leaveOut(QStringLiteral("'%1' is no guider this build can reach").arg(key.left(40)));
    LinkOptions &link = remembered.link;
    link.kind = choice->kind;
    if (link.kind == LinkOptions::Kind::Phd2) {
        // A missing key gives the default host; a stored one that is blank after trimming is
        // refused below.
        const QString host = preferences.value(HostKey, QString::fromStdString(link.host)).toString().trimmed();
        bool portRead = false;
        // Kept as a full uint until the range check: 65537 narrowed to 16 bits first would wrap to
        // 1 and pass.
        const uint port = preferences.value(PortKey, uint(link.port)).toUInt(&portRead);
        if (host.isEmpty() || host.size() > 253)
            return leaveOut(QStringLiteral("PHD2's host is empty or too long"));
        if (!portRead || port < 1 || port > 65535)
            return leaveOut(QStringLiteral("PHD2's port is not a number from 1 to 65535"));
        link.host = host.toStdString();
        link.port = std::uint16_t(port);
    }
    if (link.kind == LinkOptions::Kind::Replay) {
        const QString file = preferences.value(FileKey).toString();
        if (file.isEmpty())
            return leaveOut(QStringLiteral("no file to replay"));
        link.replayFile = file.toStdString();
    }
    const QString axes = preferences.value(AxesKey, QStringLiteral("xy")).toString();
    if (axes != QLatin1String("xy") && axes != QLatin1String("radec"))
        return leaveOut(QStringLiteral("the axes '%1' are neither xy nor radec").arg(axes.left(40)));
    link.axes = axes == QLatin1String("radec") ? GuideLogAxes::RaDec : GuideLogAxes::Camera;
    remembered.present = true;
    return remembered;
}

void rememberGuider(QSettings &preferences, const LinkOptions &link)
{
    // The key written must be one linkChoiceByKey finds again, or the next read leaves the choice
    // out.
    preferences.setValue(KindKey, QString::fromLatin1(linkChoice(link.kind).key));
    preferences.setValue(HostKey, QString::fromStdString(link.host));
    preferences.setValue(PortKey, uint(link.port));
    preferences.setValue(FileKey, QString::fromStdString(link.replayFile));
    preferences.setValue(AxesKey, axesKey(link.axes));
    preferences.sync();
}

} // namespace velmora
