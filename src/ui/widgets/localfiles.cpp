/*
 * Checks a stored image path in stages and gives up with an empty URL at the first one that fails.
 */
#include "localfiles.h"

#include <QFileInfo>
#include <QImageReader>

QUrl LocalFiles::imageUrl(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QUrl asUrl(path);
    // A plain path such as /a/b.png parses to a URL without the file scheme, so it is used
    // unchanged.
    const QString localPath = asUrl.isLocalFile() ? asUrl.toLocalFile() : path;
    const QFileInfo file(localPath);
    if (!file.isFile())
        return {};
    QImageReader reader(localPath);
    if (!reader.canRead())
        return {};
    return QUrl::fromLocalFile(file.absoluteFilePath());
}
