#include "textfilereader.h"

#include <QStringDecoder>

#include <stdexcept>

QString TextFileReader::decode(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw std::runtime_error("the file is not valid UTF-8 text");
    return text;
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
