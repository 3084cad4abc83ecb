#include "config_file.h"

#include "atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {
// A settings file holds one line of 19 short fields; anything this large is not one.
constexpr qint64 MaxConfigBytes = 1 << 20;

QString readProblem(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not read the settings file %1: %2.").arg(QDir::toNativeSeparators(path), reason);
}
} // namespace

ConfigFileRead readConfigFile(const QString &path)
{
    ConfigFileRead result;
    QFile file(path);
    if (!file.exists()) {
        result.problem = readProblem(path, QStringLiteral("the file does not exist"));
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem = readProblem(path, file.errorString());
        return result;
    }
    // Bounded read: a device or a huge file never stalls the dialog.
    const QByteArray content = file.read(MaxConfigBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.problem = readProblem(path, file.errorString());
        return result;
    }
    if (content.size() > MaxConfigBytes) {
        result.problem = readProblem(path, QStringLiteral("the file is too large to be a settings file"));
        return result;
    }
    result.record = parseConfigRecord(std::string_view(content.constData(), size_t(content.size())));
    if (!result.record.hasGroup && !content.isEmpty())
        result.problem = readProblem(path, QStringLiteral("it holds no complete group of 19 fields"));
    return result;
}

QString writeConfigFile(const QString &path, const ConfigRecord &record)
{
    // An installed program's settings folder does not exist before the first Save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString why = writeFileAtomically(path, QByteArray::fromStdString(formatConfigRecord(record)));
    if (why.isEmpty())
        return {};
    return QStringLiteral("Could not write the settings file %1: %2.").arg(QDir::toNativeSeparators(path), why);
}

} // namespace velmora
