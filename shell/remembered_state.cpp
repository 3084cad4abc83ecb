#include "remembered_state.h"

#include "regular_file.h"

#include <QDir>

namespace velmora {

namespace {
// It holds a line or two; anything this large is not the file this program wrote.
constexpr qint64 LargestRememberedState = 64 * 1024;
} // namespace

std::unique_ptr<QSettings> openRememberedState(const QString &path, QString &problem)
{
    // QSettings would open a pipe and wait there, and read any file whole: it gets the file
    // only once it proved to be a small regular one.
    const FileBytes file = readRegularFile(path, LargestRememberedState);
    if (!file.problem.isEmpty() && !file.missing) {
        problem = QStringLiteral("%1 is not used, so night vision and the chosen guider are not remembered: %2.")
                      .arg(QDir::toNativeSeparators(path),
                           file.tooLarge ? QStringLiteral("it is too large to be this program's file") : file.problem);
        return nullptr;
    }
    problem.clear();
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace velmora
