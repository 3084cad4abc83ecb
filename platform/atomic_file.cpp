#include "atomic_file.h"

#include "regular_file.h"

#include <QSaveFile>

namespace velmora {

QString writeFileAtomically(const QString &path, const QByteArray &content)
{
    // The new file is renamed over the old one, or over the file a link there points to: a
    // pipe or a device in its place would be replaced by a regular file.
    if (const QString special = notRegularFile(path); !special.isEmpty())
        return special;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A small content only reaches the buffer in write(); a full disk shows at the flush, and
    // commit() would rename the short file over the good one even after its own flush failed.
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace velmora
