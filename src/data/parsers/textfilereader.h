#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole file as UTF-8 text for the importers. Throws std::runtime_error with a plain
// reason when the file cannot be read or its bytes are not UTF-8; a leading byte-order mark is
// dropped.
class TextFileReader {
public:
    static QString readUtf8(const QString& path);
    // The same text, kept as its UTF-8 bytes.
    static QByteArray readUtf8Bytes(const QString& path);
    // A file's bytes as readUtf8Bytes gives them: valid UTF-8 without a byte-order mark.
    static QByteArray normalizedUtf8(QByteArray bytes);
};
