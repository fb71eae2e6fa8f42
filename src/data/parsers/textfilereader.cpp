/*
 * Loads a file in one go and checks that it is UTF-8. Both public readers share the same loading
 * step; one returns decoded text, the other avoids decoding when the bytes are already valid.
 */
#include "textfilereader.h"

#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(file.errorString().toStdString());
    return bytes;
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // The conversion to QString above does the decoding, so the error flag means something only
    // after it.
    if (decoder.hasError())
        throw std::runtime_error("the file is not valid UTF-8 text");
    return text;
}

} // namespace

QString TextFileReader::readUtf8(const QString& path)
{
    return decode(readAll(path));
}

QByteArray TextFileReader::readUtf8Bytes(const QString& path)
{
    return normalizedUtf8(readAll(path));
}

QByteArray TextFileReader::normalizedUtf8(QByteArray bytes)
{
    if (!bytes.isValidUtf8()) {
        // The decoder's reading, which also lets an incomplete sequence at the very end go.
        return decode(bytes).toUtf8();
    }
    // A byte-order mark is itself valid UTF-8, so it passes the check above and has to be cut off
    // by hand; the decoder drops it on its own.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    return bytes;
}
