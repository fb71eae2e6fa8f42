#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Finds the character card inside a PNG file: the text of the first `chara` tEXt or iTXt chunk
// before IEND, Base64-decoded (tEXt always, iTXt unless it holds plain JSON) and inflated when
// the iTXt chunk is compressed. Only chunk headers and the matching chunk's data are looked
// at; CRCs are not checked. Failures throw ParseException with a message for the user.
class PngMetadataReader {
public:
    // The card JSON, or nothing when the file is a PNG without a card.
    static std::optional<QString> extractCharacterJson(const QString& path);
    // A card file's bytes, read under the import guard (a regular file of at most the PNG card
    // limit); throws ParseException with the refusal or the read failure.
    static QByteArray readCardFile(const QString& path);
    // The same over bytes already in memory; `path` only names the file in messages.
    static std::optional<QString> extractCharacterJson(
        const QByteArray& bytes, const QString& path);

    // The most text a compressed chunk may inflate to: as much as a whole card file may hold.
    static qint64 maxInflatedBytes();

private:
    static std::optional<QString> parseTEXtChunk(
        const QByteArray& bytes, qsizetype dataStart, qsizetype dataLength);
    static std::optional<QString> parseITXtChunk(
        const QByteArray& bytes, qsizetype dataStart, qsizetype dataLength);
    static QString decodeBase64OrRaw(const QString& text);
    static QString decodeBase64(const QString& text);
    static QByteArray inflate(QByteArrayView compressed);
    static qsizetype indexOfByte(const QByteArray& bytes, qsizetype from, qsizetype end);
};
