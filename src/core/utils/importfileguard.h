#pragma once

#include <QString>

#include <optional>

// The size guard shared by every import path.
namespace ImportFileGuard {

// Megabytes with one decimal: 26214400 → "25.0 MB".
QString formatImportBytes(qint64 bytes);

// The refusal for a file of `size` bytes under a limit of `maxBytes`, or nothing when it fits.
std::optional<QString> tooLargeMessage(const QString& label, qint64 size, qint64 maxBytes);

// Throws the exception `Exception(message)` when the file at `path` is larger than `maxBytes`.
// The size comes from the file system, so nothing is read. A missing file passes: reading it
// is what fails, with the reader's own message.
template <typename Exception>
void throwIfFileTooLarge(const QString& label, const QString& path, qint64 maxBytes);

qint64 fileSize(const QString& path);

template <typename Exception>
void throwIfFileTooLarge(const QString& label, const QString& path, qint64 maxBytes)
{
    if (const auto message = tooLargeMessage(label, fileSize(path), maxBytes))
        throw Exception(*message);
}

} // namespace ImportFileGuard
