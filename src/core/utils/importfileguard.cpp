/*
 * Measures files and words the refusal when one exceeds a limit.
 */
#include "importfileguard.h"

#include <QFileInfo>

namespace ImportFileGuard {

QString formatImportBytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

std::optional<QString> tooLargeMessage(const QString& label, qint64 size, qint64 maxBytes)
{
    // A size equal to the limit still fits.
    if (size <= maxBytes)
        return std::nullopt;
    return QStringLiteral("%1 is too large (%2). Maximum %1 size is %3.")
        .arg(label, formatImportBytes(size), formatImportBytes(maxBytes));
}

qint64 fileSize(const QString& path)
{
    // QFileInfo gives 0 for a missing file, which fits a limit of 0 or more.
    return QFileInfo(path).size();
}

} // namespace ImportFileGuard
