#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

// A text file's UTF-8 bytes where the file lies: mapped into memory rather than copied into
// fresh memory of the same size. For a chat file of megabytes that copy, and the new pages it
// needed, cost more than reading the lines. The bytes are as TextFileReader::readUtf8Bytes
// gives them (valid UTF-8, no byte-order mark); a file whose bytes need decoding first, or that
// cannot be mapped, is read into a copy instead.
//
// The bytes are valid while the object lives. Another program cutting the file short meanwhile
// would fault the reader, as for any mapped file; the import that reads it holds no state
// outside its transaction.
class MappedTextFile {
public:
    // Throws std::runtime_error with a plain reason, as TextFileReader does; also when the file
    // is not a regular file or holds more than `maxBytes` once opened (callers check both
    // before, for their own message: this only closes the gap to the open).
    MappedTextFile(const QString& path, qint64 maxBytes);
    MappedTextFile(const MappedTextFile&) = delete;
    MappedTextFile& operator=(const MappedTextFile&) = delete;

    QByteArrayView utf8() const { return m_text; }

private:
    QFile m_file;
    QByteArray m_copy;
    QByteArrayView m_text;
};
