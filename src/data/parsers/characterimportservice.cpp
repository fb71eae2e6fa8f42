/*
 * Turns a character card into a stored character and returns its id. A path, picked or given, is
 * checked, dispatched on its extension and read; a card handed over as text skips those steps. All
 * routes then follow one order: CharacterV2Parser reads the JSON, validateCharacterBook limits the
 * lorebook, an avatar is written if there is one, and persistCharacter stores the result. The
 * avatar comes before the store because the character carries its path. A card that cannot be used
 * ends the import with an exception, while an avatar that cannot be saved is logged and left out.
 */
#include "characterimportservice.h"

#include "characterv2parser.h"
#include "core/constants/importlimits.h"
#include "core/errors/characterimportexception.h"
#include "core/platform/filepicker.h"
#include "core/utils/importfileguard.h"
#include "core/utils/logger.h"
#include "domain/repositories/characterrepository.h"
#include "pngmetadatareader.h"
#include "textfilereader.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const Logger logger("CharacterImportService");

} // namespace

CharacterImportService::CharacterImportService(
    CharacterRepository& characters, QString avatarsDirectory, FilePicker* picker)
    : m_characters(characters)
    , m_avatarsDirectory(std::move(avatarsDirectory))
    , m_picker(picker)
{
}

QCoro::Task<qint64> CharacterImportService::pickAndImport()
{
    std::optional<QString> path;
    if (m_picker) {
        const FileFilter cards
            = FileFilter::byExtensions({ QStringLiteral("png"), QStringLiteral("json") });
        path = co_await m_picker->pickFile(cards);
    }
    // Without a picker `path` was never set, so that case and a cancelled choice end in the same
    // exception. An empty path counts as no choice too.
    if (!path || path->isEmpty())
        throw CharacterImportException(QStringLiteral("No file selected"));
    co_return co_await importFromPath(*path);
}

QString CharacterImportService::fileExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers both -1 (no dot) and 0 (a leading dot): "card" and ".png" give an empty text, while
    // "My.Card.PNG" has its last dot at 7 and gives ".png".
    return dot <= 0 ? QString() : name.mid(dot).toLower();
}

QCoro::Task<qint64> CharacterImportService::importFromPath(QString path)
{
    // Before the name is judged: a device or a FIFO is no card, whatever it is called.
    if (const auto refusal = ImportFileGuard::notRegularMessage(path))
        throw CharacterImportException(*refusal);
    const QString extension = fileExtension(path);
    if (extension == QLatin1String(".png")) {
        // Checked before the content is read; PNG and JSON cards each have their own limit and
        // label.
        ImportFileGuard::throwIfNotImportable<CharacterImportException>(
            QString::fromLatin1(ImportLimits::characterPngLabel), path,
            ImportLimits::characterPngBytes);
        co_return co_await importFromPng(path);
    }
    if (extension == QLatin1String(".json")) {
        ImportFileGuard::throwIfNotImportable<CharacterImportException>(
            QString::fromLatin1(ImportLimits::characterJsonLabel), path,
            ImportLimits::characterJsonBytes);
        co_return co_await importFromJsonFile(path);
    }
    // Also reached by a name without an extension, where %1 is filled with an empty text.
    throw CharacterImportException(
        QStringLiteral("Unsupported file type: %1 (expected .png or .json)").arg(extension));
}

QCoro::Task<qint64> CharacterImportService::importFromPng(QString path)
{
    // Read once: the avatar is these very bytes, not a second read of a file that may have
    // changed meanwhile.
    const QByteArray bytes = PngMetadataReader::readCardFile(path);
    // Two failures stay apart here: an exception from the reader passes through unchanged, while
    // an empty result means the image held no card.
    const std::optional<QString> json = PngMetadataReader::extractCharacterJson(bytes, path);
    if (!json) {
        throw CharacterImportException(
            QStringLiteral("No character data found in PNG. Make sure the file is a valid "
                           "character card with embedded metadata."));
    }
    // Empty for text that is not JSON, a root that is not an object, a `spec` of the wrong type or
    // a card without a name. The parser logs which; the caller gets one message.
    std::optional<CharacterParseResult> result = CharacterV2Parser::parseV2(*json);
    if (!result)
        throw CharacterImportException(QStringLiteral("Failed to parse character data from PNG"));
    // Has to come before saveAvatar: a refused book would otherwise leave an image in the avatars
    // folder that no character uses.
    validateCharacterBook(result->characterBook);
    const std::optional<QString> avatar = saveAvatar(bytes, QStringLiteral(".png"));
    co_return co_await persistCharacter(std::move(*result), avatar);
}

QCoro::Task<qint64> CharacterImportService::importFromJsonFile(QString path)
{
    std::optional<CharacterParseResult> result;
    try {
        result = CharacterV2Parser::parseV2(TextFileReader::readUtf8<CharacterImportException>(
            QString::fromLatin1(ImportLimits::characterJsonLabel), path,
            ImportLimits::characterJsonBytes));
    } catch (const CharacterImportException&) {
        // Passed on as it is, so that the handler below does not wrap a message already meant for
        // the caller in "Could not read file".
        throw;
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Error reading JSON file"), error);
        throw CharacterImportException(
            QStringLiteral("Could not read file: ") + QString::fromUtf8(error.what()));
    }
    if (!result)
        throw CharacterImportException(QStringLiteral("Failed to parse character JSON file"));
    validateCharacterBook(result->characterBook);
    co_return co_await persistCharacter(std::move(*result), std::nullopt);
}

QCoro::Task<qint64> CharacterImportService::importFromJson(
    QString jsonText, std::optional<QString> avatarSource)
{
    std::optional<CharacterParseResult> result = CharacterV2Parser::parseV2(jsonText);
    if (!result)
        throw CharacterImportException(QStringLiteral("Failed to parse character JSON"));
    validateCharacterBook(result->characterBook);
    std::optional<QString> avatar;
    if (avatarSource) {
        // Only the beginning counts: "assets/a.png" is read from the resources,
        // "/home/me/assets/a.png" from the disk. Either way a failure gives no avatar and the
        // import goes on.
        avatar = avatarSource->startsWith(QLatin1String("assets/"))
            ? saveAvatarFromAsset(*avatarSource)
            : saveAvatarFromFile(*avatarSource);
    }
    co_return co_await persistCharacter(std::move(*result), avatar);
}

void CharacterImportService::validateCharacterBook(const std::optional<ParsedCharacterBook>& book)
{
    // Counts the entries the parser kept, not those in the card: entries without keys that are not
    // constant are already gone. Exactly the maximum still passes. The message spells the number
    // out, so it has to change together with the constant.
    if (book && book->entries.size() > ImportLimits::maxLorebookEntries) {
        throw CharacterImportException(
            QStringLiteral("Embedded lorebook has too many entries (%1). Maximum is 10000.")
                .arg(book->entries.size()));
    }
}

// Both parameters are values because the coroutine may be suspended at the co_await; its frame
// then owns them, where a reference could outlive the caller's object.
QCoro::Task<qint64> CharacterImportService::persistCharacter(
    CharacterParseResult result, std::optional<QString> avatarPath)
{
    // A copy, since `result` is still needed below for the book and its entry count.
    CharacterEntity character = result.character;
    if (avatarPath)
        character = character.withAvatarPath(avatarPath);
    std::optional<LorebookEntity> lorebook;
    QList<LorebookEntryEntity> entries;
    if (result.characterBook) {
        // The clock is read once, so that the book and its entries are given the same time.
        const QDateTime now = QDateTime::currentDateTime();
        lorebook = result.characterBook->toLorebook(
            QStringLiteral("Character Lorebook"), std::nullopt, now);
        entries = result.characterBook->toEntries(0, now);
    }
    // One transaction for the character and its book: an import cut short by a crash leaves
    // neither, so importing the card again makes no second character without a book.
    CreatedCharacter created;
    try {
        created = co_await m_characters.createCharacterWithLorebook(
            character, lorebook, std::move(entries));
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Failed to persist character"), error);
        throw CharacterImportException(
            QStringLiteral("Database error: ") + QString::fromUtf8(error.what()));
    }
    logger.info(QStringLiteral("Created character \"%1\" with id %2")
                    .arg(character.name())
                    .arg(created.characterId));
    // Three outcomes: an id means the book was stored, a book without an id was refused by the
    // store, and a card without a book logs nothing more. The character's id is returned in each
    // case.
    if (created.lorebookId) {
        // The count comes from `result` because `entries` was moved into the repository call.
        logger.info(QStringLiteral("Created lorebook \"%1\" with id %2 (%3 entries)")
                        .arg(lorebook->name())
                        .arg(*created.lorebookId)
                        .arg(result.characterBook->entries.size()));
    } else if (lorebook) {
        // The character stands without its book.
        logger.error(QStringLiteral("Failed to persist lorebook"), created.lorebookError);
    }
    co_return created.characterId;
}

QString CharacterImportService::newAvatarPath(const QString& extension) const
{
    // Succeeds when the folder already exists. A failure is not tested here; it shows when
    // saveAvatar cannot open the file.
    QDir().mkpath(m_avatarsDirectory);
    const QDir folder(m_avatarsDirectory);
    const QString stem
        = QStringLiteral("avatar_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    // Two imports within one millisecond (a folder of cards) must not share a file.
    QString path = folder.filePath(stem + extension);
    // The plain name is tried first, then numbered ones: if avatar_1700000000000.png exists, the
    // next candidate is avatar_1700000000000_1.png, then _2, until one is free.
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder.filePath(stem + QLatin1Char('_') + QString::number(n) + extension);
    return path;
}

std::optional<QString> CharacterImportService::saveAvatarFromFile(const QString& path) const
{
    // Under the card image's guard: a device or a FIFO named as the avatar is never copied.
    ImportFileGuard::GuardedRead read;
    // The guard reports trouble in two ways, an exception or a `refusal` in the result. Both are
    // logged and become "no avatar", so a bad image never costs the user the character.
    try {
        read = ImportFileGuard::read(QString::fromLatin1(ImportLimits::characterPngLabel), path,
            ImportLimits::characterPngBytes);
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Failed to save avatar"), error);
        return std::nullopt;
    }
    if (read.refusal) {
        logger.error(QStringLiteral("Failed to save avatar"), *read.refusal);
        return std::nullopt;
    }
    return saveAvatar(read.bytes, QStringLiteral(".png"));
}

std::optional<QString> CharacterImportService::saveAvatarFromAsset(const QString& assetPath) const
{
    // The ":/" prefix makes Qt look in the compiled-in resources: "assets/a.png" becomes
    // ":/assets/a.png".
    QFile asset(QStringLiteral(":/") + assetPath);
    if (!asset.open(QIODevice::ReadOnly)) {
        logger.error(QStringLiteral("Failed to save avatar from asset"), asset.errorString());
        return std::nullopt;
    }
    // suffix() leaves the dot out, so it is put back: "assets/Face.WEBP" is saved with ".webp".
    return saveAvatar(asset.readAll(), QLatin1Char('.') + QFileInfo(assetPath).suffix().toLower());
}

std::optional<QString> CharacterImportService::saveAvatar(
    const QByteArray& bytes, const QString& extension) const
{
    const QString destination = newAvatarPath(extension);
    QFile file(destination);
    // NewOnly makes the open fail when the file already exists. A short write counts as a failure,
    // and flush() hands buffered bytes to the system now, so that a full disk is noticed here and
    // not after success was reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size()
        || !file.flush()) {
        // Logged before close(), which resets the error text.
        logger.error(QStringLiteral("Failed to save avatar"), file.errorString());
        file.close();
        file.remove();
        return std::nullopt;
    }
    file.close();
    if (!QFileInfo::exists(destination)) {
        logger.error(
            QStringLiteral("Avatar file copy succeeded but destination not found: ") + destination);
        return std::nullopt;
    }
    return destination;
}
