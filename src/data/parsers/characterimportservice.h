#pragma once

#include "characterparseresult.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class CharacterRepository;
class FilePicker;

// Imports character cards (PNG with the card in a text chunk, or plain JSON) as new characters.
// A PNG card's image becomes the avatar, copied into the avatars folder under a name made from
// the time, never from the card. An embedded lorebook is stored in the same transaction as the
// character, with all its entries, so a crash leaves both or neither; when the store refuses
// the lorebook the character stays, without it. Every failure reaches
// the caller as CharacterImportException, or ParseException from the PNG reader.
class CharacterImportService {
public:
    // Without a file picker (no window to show one in) every pick finds nothing.
    CharacterImportService(
        CharacterRepository& characters, QString avatarsDirectory, FilePicker* picker = nullptr);

    // Lets the user choose a .png or .json card; "No file selected" when they choose none.
    QCoro::Task<qint64> pickAndImport();
    // Dispatches on the extension (.png or .json, any letter case); returns the character id.
    QCoro::Task<qint64> importFromPath(QString path);
    // Card text the caller already holds. `avatarSource` is a packaged asset when it begins
    // with "assets/" (read from the resources), any other text a file path.
    QCoro::Task<qint64> importFromJson(QString jsonText, std::optional<QString> avatarSource);

    QString avatarsDirectory() const { return m_avatarsDirectory; }

    // The extension of a file name from its last dot, dot included, lower-cased; none for a
    // name whose only dot is its first character.
    static QString fileExtension(const QString& path);

private:
    QCoro::Task<qint64> importFromPng(QString path);
    QCoro::Task<qint64> importFromJsonFile(QString path);
    static void validateCharacterBook(const std::optional<ParsedCharacterBook>& book);
    QCoro::Task<qint64> persistCharacter(
        CharacterParseResult result, std::optional<QString> avatarPath);
    std::optional<QString> saveAvatarFromFile(const QString& path) const;
    std::optional<QString> saveAvatarFromAsset(const QString& assetPath) const;
    // Writes `bytes` to a new avatar file; nothing when it cannot be written.
    std::optional<QString> saveAvatar(const QByteArray& bytes, const QString& extension) const;
    // A file name in the avatars folder that no other avatar has; creates the folder.
    QString newAvatarPath(const QString& extension) const;

    CharacterRepository& m_characters;
    QString m_avatarsDirectory;
    FilePicker* m_picker;
};
