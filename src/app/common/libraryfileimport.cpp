/*
 * Sorts a file into card, lorebook, preset or chat by its first bytes, its name and its top-level
 * JSON keys, then imports it by kind. detect() always settles on a kind and leaves refusing to the
 * importer. importFile() hands the path of a card or lorebook to its service, parses a preset here
 * and stores it as a system prompt, and throws for a chat. The remaining functions turn kinds,
 * exceptions and lists of outcomes into text for the user.
 */
#include "app/common/libraryfileimport.h"

#include "app/appcontext.h"
#include "core/constants/importlimits.h"
#include "core/errors/errordescription.h"
#include "core/errors/namedexception.h"
#include "core/utils/importfileguard.h"
#include "data/parsers/characterimportservice.h"
#include "data/parsers/lorebookimportservice.h"
#include "data/parsers/stimportservice.h"
#include "data/parsers/textfilereader.h"
#include "domain/repositories/systempromptrepository.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <initializer_list>
#include <stdexcept>

namespace LibraryFileImport {

namespace {

// The import guard's refusal, plain: its text form is "Exception: " and the message.
class PresetRefused : public NamedException {
public:
    explicit PresetRefused(QString message)
        : NamedException("Exception", std::move(message))
    {
    }
};

} // namespace

Kind detect(const QString& path)
{
    // Only a regular file is opened (a FIFO would block the open, a device never end); what is
    // not one is refused by the importer it goes to.
    QFile file;
    bool opened = false;
    try {
        // The order matters: && stops at the first objection, so openRegular() is not reached for
        // a path already found not to be a regular file.
        opened = !ImportFileGuard::notRegularMessage(path)
            && !ImportFileGuard::openRegular(file, path);
    } catch (const std::exception&) {
        opened = false;
    }
    // The PNG signature outranks the name, so a PNG called "a.jsonl" is still a card. peek()
    // leaves the read position at the start for the JSON read below.
    if (opened && file.peek(8) == QByteArray("\x89PNG\r\n\x1a\n", 8))
        return Kind::Card;
    // Needs only the name, so it stands before the test of `opened`: an unreadable .jsonl file
    // still goes to the chat importer.
    if (path.endsWith(QLatin1String(".jsonl"), Qt::CaseInsensitive))
        return Kind::Chat;
    // One JSON object for the whole file: a card, a lorebook or a preset. Anything else is read
    // as a chat file (one object per line). The guard keeps a huge file out of memory.
    if (!opened)
        return Kind::Card;
    if (file.size() > ImportLimits::lorebookBytes)
        return Kind::Chat;
    const QByteArray head = ImportFileGuard::readAtMost(file, ImportLimits::lorebookBytes);
    // Tested again on the bytes read, since the file may have grown after size() was asked.
    if (head.size() > ImportLimits::lorebookBytes)
        return Kind::Chat;
    // A parse error gives a null document, so broken JSON, a top-level array and a file of several
    // objects, one per line, all take the next branch.
    const QJsonDocument document = QJsonDocument::fromJson(head);
    if (!document.isObject()) {
        // Not one JSON object: a chat file, unless the name says card (whose importer then
        // reports what is wrong with it).
        return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? Kind::Card : Kind::Chat;
    }
    const QJsonObject root = document.object();
    // Only the presence of a key counts; its value may be anything, null included.
    const auto hasAny = [&root](std::initializer_list<const char*> keys) {
        for (const char* key : keys) {
            if (root.contains(QLatin1String(key)))
                return true;
        }
        return false;
    };
    // The order of these tests decides mixed files: "data" with "entries" is a card, and
    // "temperature" with "entries" is a preset.
    if (hasAny({ "spec", "data", "first_mes", "char_name" }))
        return Kind::Card;
    if (hasAny({ "prompts", "prompt_order", "temperature", "top_p", "openai_max_tokens",
            "main_prompt" }))
        return Kind::Preset;
    if (hasAny({ "entries", "character_book" }))
        return Kind::Lorebook;
    return Kind::Card;
}

StImportResult readPreset(const QString& path)
{
    return StImportService().parsePreset(
        TextFileReader::readUtf8<PresetRefused>(
            QString::fromLatin1(ImportLimits::presetLabel), path, ImportLimits::presetBytes),
        QFileInfo(path).fileName());
}

SystemPromptEntity importedPrompt(
    const StImportResult& preset, const QString& name, const QString& fileName)
{
    // Read once, so that createdAt and updatedAt are equal on a new prompt.
    const QDateTime now = QDateTime::currentDateTime();
    return SystemPromptEntity({ .name = name,
        .type = SystemPromptType::imported,
        .preHistoryContent = preset.preHistory,
        .postHistoryContent = preset.postHistory,
        .sourceFile = fileName,
        .isDefault = false,
        .createdAt = now,
        .updatedAt = now });
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Card:
        return QStringLiteral("character");
    case Kind::Lorebook:
        return QStringLiteral("lorebook");
    case Kind::Preset:
        return QStringLiteral("prompt");
    case Kind::Chat:
        return QStringLiteral("chat");
    }
    return {};
}

namespace {

QCoro::Task<Imported> importPreset(AppContext& app, QString path)
{
    const StImportResult result = readPreset(path);
    Imported imported;
    // Runs before anything is stored: a fatal warning ends the import with its message and no
    // prompt is created, while the others travel back with the result.
    for (const StImportWarning& warning : result.warnings) {
        if (warning.isFatal())
            throw std::runtime_error(warning.message.toStdString());
        imported.warnings.append(warning.message);
    }
    SystemPromptEntity prompt
        = importedPrompt(result, result.name.trimmed(), QFileInfo(path).fileName());
    imported.id = co_await app.systemPromptRepository().createSystemPrompt(std::move(prompt));
    co_return imported;
}

} // namespace

// `path` is taken by value because a coroutine outlives the caller's statement; `app` is a
// reference and must stay alive until the task ends.
QCoro::Task<Imported> importFile(AppContext& app, QString path, Kind kind)
{
    switch (kind) {
    case Kind::Card: {
        const qint64 id = co_await app.characterImportService().importFromPath(path);
        co_return Imported { .id = id };
    }
    case Kind::Lorebook: {
        const qint64 id = co_await app.lorebookImportService().importFromPath(path);
        co_return Imported { .id = id };
    }
    case Kind::Preset:
        co_return co_await importPreset(app, path);
    case Kind::Chat:
        // Leaves the switch for the throw below. As this is a coroutine, the exception reaches the
        // caller when the task is awaited.
        break;
    }
    throw std::invalid_argument("a chat file needs the character it belongs to");
}

QString failureText(const std::exception_ptr& error)
{
    try {
        // Rethrowing is how the type behind the pointer is found; `error` must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return ErrorDescription::userMessage(failure);
    } catch (...) {
        return QStringLiteral("Import failed: unknown error");
    }
}

QString successText(Kind kind)
{
    switch (kind) {
    case Kind::Card:
        return QStringLiteral("Character imported successfully");
    case Kind::Lorebook:
        return QStringLiteral("Lorebook imported successfully");
    case Kind::Preset:
        return QStringLiteral("Preset imported successfully");
    case Kind::Chat:
        return QStringLiteral("Chat imported successfully");
    }
    return {};
}

Summary summarize(const QList<Outcome>& outcomes)
{
    QStringList lines;
    qsizetype imported = 0;
    for (const Outcome& outcome : outcomes) {
        imported += outcome.imported ? 1 : 0;
        // A lone outcome shows just its text; with several, each line starts with the file name,
        // as in "a.png: Character imported successfully".
        lines.append(outcomes.size() == 1
                ? outcome.text
                : QFileInfo(outcome.path).fileName() + QStringLiteral(": ") + outcome.text);
    }
    // Of 3 files, 3 imported is Success, 0 is Failure and 2 is Warning. An empty list meets the
    // first test (0 == 0) and gives Success with empty text.
    const NoticeCenter::Tone tone = imported == outcomes.size() ? NoticeCenter::Tone::Success
        : imported == 0                                         ? NoticeCenter::Tone::Failure
                                                                : NoticeCenter::Tone::Warning;
    return { lines.join(QLatin1Char('\n')), tone };
}

} // namespace LibraryFileImport
