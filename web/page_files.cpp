/*
 * Reads the live page's HTML, script and style sheet from Qt resources into memory, pairing each
 * with its request path and content type.
 */
#include "page_files.h"

#include <QFile>

namespace velmora {

std::vector<PageFile> pageFiles()
{
    const struct {
        const char *path, *resource, *type;
    } files[] = {
        {"/index.html", ":/velmora/web/index.html", "text/html; charset=utf-8"},
        {"/live.js", ":/velmora/web/live.js", "text/javascript; charset=utf-8"},
        {"/live.css", ":/velmora/web/live.css", "text/css; charset=utf-8"},
    };
    // Keeps the table's order, and ends up shorter or even empty when resources won't open.
    std::vector<PageFile> result;
    for (const auto &f : files) {
        QFile file(QString::fromLatin1(f.resource));
        if (!file.open(QIODevice::ReadOnly))
            continue; // not built in: the path answers 404
        const QByteArray bytes = file.readAll();
        result.push_back({f.path, f.type, bytes.toStdString()});
    }
    return result;
}

} // namespace velmora
