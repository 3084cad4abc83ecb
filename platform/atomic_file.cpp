#include "atomic_file.h"

#include "regular_file.h"

#include <QSaveFile>

namespace velmora {

QString writeFileAtomically(const QString &path, const QByteArray &content)
{
    return writeFileAtomically(path, [&content](const PieceWriter &write) {
        write(std::string_view(content.constData(), std::size_t(content.size())));
    });
}

QString writeFileAtomically(const QString &path, const std::function<void(const PieceWriter &write)> &produce)
{
    // The new file is renamed over the old one, or over the file a link there points to: a
    // pipe or a device in its place would be replaced by a regular file.
    if (const QString special = notRegularFile(path); !special.isEmpty())
        return special;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    bool written = true;
    produce([&file, &written](std::string_view piece) {
        written = written && file.write(piece.data(), qint64(piece.size())) == qint64(piece.size());
    });
    // A small content only reaches the buffer in write(); a full disk shows at the flush, and
    // commit() would rename the short file over the good one even after its own flush failed.
    if (!written || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace velmora
