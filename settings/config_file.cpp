/*
 * Reads and writes the settings file around the pure text functions of config_record.h, and turns
 * whatever goes wrong into a sentence naming the file and the reason. Reading goes through the
 * file, its content and its fields in turn and stops at the first problem. Writing formats the
 * record first and then replaces the file in one step.
 */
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
    // A view into file.bytes, valid only while that lives. The parsed record may outlast it
    // because its fields are copied into strings.
    const std::string_view content(file.bytes.constData(), size_t(file.bytes.size()));
    // Emptiness is tested first because an empty content passes isPlainText and would then be
    // reported as a missing group.
    if (content.empty())
        result.problem = readProblem(path, QStringLiteral("the file is empty"));
    else if (!isPlainText(content))
        result.problem = readProblem(path, QStringLiteral("it holds binary data, not text"));
    if (!result.problem.isEmpty())
        return result;
    result.record = parseConfigRecord(content);
    if (!result.record.hasGroup)
        result.problem = readProblem(path, QStringLiteral("it holds no complete group of 19 fields"));
    return result;
}

QString fieldsLeftOutMessage(const QString &path, const std::vector<std::string> &leftOut)
{
    QString message = QStringLiteral("Some settings in the settings file %1 were not loaded; they keep the values "
                                     "they had:")
                          .arg(QDir::toNativeSeparators(path));
    for (const std::string &line : leftOut)
        message += QLatin1Char('\n') + QString::fromStdString(line);
    return message;
}

QString writeConfigFile(const QString &path, const ConfigRecord &record)
{
    // An installed program's settings folder does not exist before the first Save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The whole text is ready before the file is touched, and an empty reason means success.
    const QString why = writeFileAtomically(path, QByteArray::fromStdString(formatConfigRecord(record)));
    if (why.isEmpty())
        return {};
    return QStringLiteral("Could not write the settings file %1: %2.").arg(QDir::toNativeSeparators(path), why);
}

} // namespace velmora
