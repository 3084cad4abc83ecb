#include "config_file.h"

#include "atomic_file.h"
#include "regular_file.h"

#include <QDir>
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
    const FileBytes file = readRegularFile(path, MaxConfigBytes);
    if (file.missing)
        result.problem = readProblem(path, QStringLiteral("the file does not exist"));
    else if (file.tooLarge)
        result.problem = readProblem(path, QStringLiteral("the file is too large to be a settings file"));
    else if (!file.problem.isEmpty())
        result.problem = readProblem(path, file.problem);
    if (!result.problem.isEmpty())
        return result;
    const QByteArray &content = file.bytes;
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
