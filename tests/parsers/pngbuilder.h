/*
 * Puts PNG files together in memory, so that a test can decide on each chunk, its order and its
 * damage. The text helpers shape the data of a chunk and pass it to chunk(), which adds the length
 * and the checksum. image() then sets the finished chunks between header and end chunk. Since the
 * results are plain byte arrays, callers can also cut them, append to them or overwrite single
 * fields.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <zlib.h>

// Builds small PNG files chunk by chunk, for cards that show one thing each.
namespace PngBuilder {

inline QByteArray signature()
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8);
}

inline QByteArray chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), out.data());
    out += type + data;
    QByteArray crc(4, '\0');
    // The checksum covers type and data but not the length, so a test can overwrite the length
    // field without touching the checksum.
    const QByteArray covered = type + data;
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(covered.constData()),
                              uInt(covered.size()))),
        crc.data());
    return out + crc;
}

inline QByteArray ihdr()
{
    // The data is 13 bytes long, which makes the chunk 4 + 4 + 13 + 4 = 25 bytes. With the 8-byte
    // signature, the first chunk after it starts at offset 33.
    return chunk("IHDR", QByteArray::fromHex("00000001000000010802000000"));
}

inline QByteArray iend()
{
    return chunk("IEND", {});
}

inline QByteArray text(const QByteArray& keyword, const QByteArray& value)
{
    return chunk("tEXt", keyword + '\0' + value);
}

inline QByteArray zlibCompress(const QByteArray& data)
{
    // compress2() takes the room available in `size` and leaves the length really used there. The
    // buffer therefore starts at the upper bound and is cut down afterwards.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
        reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), 9);
    out.resize(qsizetype(size));
    return out;
}

// An international text chunk with empty language and translated keyword.
inline QByteArray itxt(const QByteArray& keyword, const QByteArray& value, bool compressed)
{
    // After the keyword and its zero byte come the compression flag, the compression method, and
    // one zero byte each to end the empty language and the empty translated keyword.
    QByteArray data = keyword + '\0' + char(compressed ? 1 : 0) + '\0' + '\0' + '\0';
    data += compressed ? zlibCompress(value) : value;
    return chunk("iTXt", data);
}

// A 1-by-1 image carrying `chunks` after its header.
inline QByteArray image(const QByteArray& chunks)
{
    return signature() + ihdr() + chunks + iend();
}

inline QByteArray cardChunk(const QByteArray& json)
{
    return text("chara", json.toBase64());
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

} // namespace PngBuilder
