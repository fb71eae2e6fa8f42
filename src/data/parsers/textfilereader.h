#pragma once

#include "core/utils/importfileguard.h"

#include <QByteArray>
#include <QString>

// Reads a whole file as UTF-8 text for the importers, under the import guard: only a regular
// file, and never more than the import's limit. Throws std::runtime_error with a plain reason
// when the file cannot be read or its bytes are not UTF-8; a leading byte-order mark is dropped.
class TextFileReader {
public:
    // The guard's refusal (not a regular file, over the limit) is thrown as
    // `Exception(message)`.
    template <typename Exception>
    static QString readUtf8(const QString& label, const QString& path, qint64 maxBytes)
    {
        return decode(ImportFileGuard::readOrThrow<Exception>(label, path, maxBytes));
    }
    // A file's bytes as text; throws when they are not UTF-8.
    static QString decode(const QByteArray& bytes);
    // A file's bytes as valid UTF-8 without a byte-order mark.
    static QByteArray normalizedUtf8(QByteArray bytes);
};
