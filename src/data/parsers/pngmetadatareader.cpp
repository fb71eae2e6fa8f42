/*
 * Finds the character card embedded in a PNG and returns its JSON text. The signature is checked
 * first, then the chunks are walked in file order until a tEXt or iTXt chunk with the card keyword
 * yields text. Chunks with another keyword or missing separators are passed over, while a chunk
 * running past the end, broken Base64 or failed decompression throws ParseException. A PNG without
 * a card is no error and gives nothing.
 */
#include "pngmetadatareader.h"

#include "core/constants/importlimits.h"
#include "core/errors/parseexception.h"
#include "core/utils/importfileguard.h"

#include <QFileInfo>
#include <QtEndian>

#include <zlib.h>

namespace {

// Has no terminating zero, so comparisons must pass the length 8 themselves.
const char pngSignature[8] = { char(137), 'P', 'N', 'G', '\r', '\n', char(26), '\n' };
const QString cardKeyword = QStringLiteral("chara");

} // namespace

qint64 PngMetadataReader::maxInflatedBytes()
{
    return ImportLimits::characterPngBytes;
}

QByteArray PngMetadataReader::readCardFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw ParseException(QStringLiteral("File does not exist: ") + path);
    try {
        return ImportFileGuard::readOrThrow<ParseException>(
            QString::fromLatin1(ImportLimits::characterPngLabel), path,
            ImportLimits::characterPngBytes);
    } catch (const ParseException&) {
        // Already carries its own message; without this handler the next one could replace it with
        // the general one.
        throw;
    } catch (const std::exception&) {
        throw ParseException(QStringLiteral("Failed to read file: ") + path);
    }
}

std::optional<QString> PngMetadataReader::extractCharacterJson(const QString& path)
{
    return extractCharacterJson(readCardFile(path), path);
}

// The path serves only the error messages; the bytes are not read from it again.
std::optional<QString> PngMetadataReader::extractCharacterJson(
    const QByteArray& bytes, const QString& path)
{
    // Must come before the signature check, since first(8) requires at least eight bytes.
    if (bytes.size() < 8)
        throw ParseException(QStringLiteral("File is too small to be a valid PNG: ") + path);
    if (QByteArrayView(bytes).first(8) != QByteArrayView(pngSignature, 8))
        throw ParseException(QStringLiteral("File is not a valid PNG (bad signature): ") + path);

    const qsizetype size = bytes.size();
    qsizetype offset = 8;
    // Twelve bytes are the smallest chunk: length, type and checksum of four bytes each, with no
    // data. A shorter tail ends the walk.
    while (offset + 12 <= size) {
        const auto* header = reinterpret_cast<const uchar*>(bytes.constData() + offset);
        // Unsigned 32 bits into 64: a huge length cannot wrap the arithmetic below.
        const qint64 length = qFromBigEndian<quint32>(header);
        const QByteArray type = bytes.mid(offset + 4, 4);
        const qsizetype dataStart = offset + 8;
        // The 4 steps over the checksum. A chunk at offset 8 with length 13 has its data at 16 and
        // the next chunk at 33.
        const qint64 next = qint64(dataStart) + length + 4;
        // A chunk may end exactly at the end of the file. The chunk parsers rely on this check, as
        // they do not compare their range with the file's size.
        if (next > size) {
            throw ParseException(
                QStringLiteral("PNG chunk \"%1\" at offset %2 extends beyond file end")
                    .arg(QString::fromLatin1(type))
                    .arg(offset));
        }
        std::optional<QString> text;
        if (type == "tEXt")
            text = parseTEXtChunk(bytes, dataStart, qsizetype(length));
        else if (type == "iTXt")
            text = parseITXtChunk(bytes, dataStart, qsizetype(length));
        else if (type == "IEND")
            return std::nullopt;
        // The first card found wins. An empty text still counts as found; only nullopt lets the
        // walk go on.
        if (text)
            return text;
        offset = qsizetype(next);
    }
    return std::nullopt;
}

// The data is the keyword, a zero byte and Base64 text. With a five-letter keyword the zero lies
// at dataStart + 5 and the text takes dataLength - 6 bytes.
std::optional<QString> PngMetadataReader::parseTEXtChunk(
    const QByteArray& bytes, qsizetype dataStart, qsizetype dataLength)
{
    const qsizetype end = dataStart + dataLength;
    const qsizetype zero = indexOfByte(bytes, dataStart, end);
    if (zero < 0)
        return std::nullopt;
    if (QString::fromLatin1(bytes.constData() + dataStart, zero - dataStart) != cardKeyword)
        return std::nullopt;
    return decodeBase64(QString::fromLatin1(bytes.constData() + zero + 1, end - zero - 1));
}

// The data is the keyword and a zero, a compression flag, a method byte, a language and a zero, a
// translated keyword and a zero, then the text. Language and translated keyword may be empty, but
// their zeros must be there.
std::optional<QString> PngMetadataReader::parseITXtChunk(
    const QByteArray& bytes, qsizetype dataStart, qsizetype dataLength)
{
    const qsizetype end = dataStart + dataLength;
    const qsizetype keywordEnd = indexOfByte(bytes, dataStart, end);
    if (keywordEnd < 0)
        return std::nullopt;
    if (QString::fromUtf8(bytes.constData() + dataStart, keywordEnd - dataStart) != cardKeyword)
        return std::nullopt;
    // Room for the flag, the method and the zero that ends the language; it makes reading the flag
    // below stay within the chunk.
    if (end - keywordEnd - 1 < 3)
        return std::nullopt;
    const bool compressed = bytes.at(keywordEnd + 1) == 1;
    // The byte after the flag names the compression method; zlib is the only one there is.
    const qsizetype languageEnd = indexOfByte(bytes, keywordEnd + 3, end);
    if (languageEnd < 0)
        return std::nullopt;
    const qsizetype translatedEnd = indexOfByte(bytes, languageEnd + 1, end);
    if (translatedEnd < 0)
        return std::nullopt;
    // A view into `bytes`, so the payload is not copied before it is decoded or inflated.
    const QByteArrayView payload(bytes.constData() + translatedEnd + 1, end - translatedEnd - 1);
    if (!compressed)
        return decodeBase64OrRaw(QString::fromUtf8(payload));
    return decodeBase64OrRaw(QString::fromUtf8(inflate(payload)));
}

QByteArray PngMetadataReader::inflate(QByteArrayView compressed)
{
    const ParseException failure(QStringLiteral("Failed to decompress iTXt chara chunk"));
    z_stream stream {};
    if (inflateInit(&stream) != Z_OK)
        throw failure;
    // zlib declares its input pointer without const but only reads through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = uInt(compressed.size());

    // The output is capped: a few kilobytes of deflate data can expand to gigabytes, and a card
    // never needs more room than a whole card file is allowed.
    const qint64 cap = maxInflatedBytes();
    QByteArray output;
    char buffer[64 * 1024];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        // The leading :: picks zlib's function; the plain name would find this method. Each round
        // fills the buffer anew while zlib keeps its place in the input.
        status = ::inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&stream);
            throw failure;
        }
        // What zlib left free is subtracted: 1536 bytes free of 65536 means 64000 were produced.
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        // Tested before appending, so the output never grows past the cap; reaching it exactly is
        // allowed.
        if (output.size() + produced > cap) {
            // The throws in this loop need inflateEnd first, because z_stream does not release
            // zlib's memory by itself.
            inflateEnd(&stream);
            throw failure;
        }
        output.append(buffer, produced);
        // No progress possible: the input ended before the stream did.
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            inflateEnd(&stream);
            throw failure;
        }
    }
    inflateEnd(&stream);
    return output;
}

// Takes iTXt text that is either plain JSON or Base64. The two cannot be confused, as '{' is not a
// Base64 digit.
QString PngMetadataReader::decodeBase64OrRaw(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('{')))
        return trimmed;
    return decodeBase64(trimmed);
}

QString PngMetadataReader::decodeBase64(const QString& text)
{
    // Aborting matters: by default Qt skips invalid characters and would return garbage instead of
    // an error. Trimming comes first because a trailing line feed would otherwise count as one.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Latin-1 turns characters beyond it into '?', which is no Base64 digit either.
    if (!decoded)
        throw ParseException(QStringLiteral("Failed to base64-decode chara metadata"));
    return QString::fromUtf8(*decoded);
}

// Searches from `from` up to but not including `end`. A start at or past `end` gives -1, so
// callers may pass the position after a separator unchecked.
qsizetype PngMetadataReader::indexOfByte(const QByteArray& bytes, qsizetype from, qsizetype end)
{
    for (qsizetype i = from; i < end; ++i) {
        if (bytes.at(i) == 0)
            return i;
    }
    return -1;
}
