/*
 * Turns a lorebook JSON file into a stored lorebook. A pick only supplies a path to
 * importFromPath, which reads the text, has parseLorebook decode and limit it, fills in a missing
 * name and hands the book to ParsedBookWriter. Between decoding and CharacterV2Parser,
 * detectAndExtract unwraps the book and turns keyed entries into a list. Reading and checking are
 * over before the store begins, so a refused file never reaches the repository.
 */
#include "lorebookimportservice.h"

#include "characterv2parser.h"
#include "core/constants/importlimits.h"
#include "core/errors/lorebookimportexception.h"
#include "core/platform/filepicker.h"
#include "core/utils/importfileguard.h"
#include "core/utils/logger.h"
#include "jsonkeyorder.h"
#include "parsedbookwriter.h"
#include "textfilereader.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

const Logger logger("LorebookImportService");

} // namespace

LorebookImportService::LorebookImportService(LorebookRepository& lorebooks, FilePicker* picker)
    : m_lorebooks(lorebooks)
    , m_picker(picker)
{
}

QCoro::Task<qint64> LorebookImportService::pickAndImportLorebook()
{
    std::optional<QString> path;
    // Without a picker the path stays unset and ends in the same error as a cancelled pick.
    if (m_picker) {
        const FileFilter books = FileFilter::byExtensions({ QStringLiteral("json") });
        path = co_await m_picker->pickFile(books);
    }
    if (!path || path->isEmpty())
        throw LorebookImportException(QStringLiteral("No file selected"));
    co_return co_await importFromPath(*path);
}

// The path is taken by value because a coroutine keeps its own copy across suspensions, where a
// reference could dangle. A nameless book from "old.world.json" is called "old.world": only the
// last suffix is cut.
QCoro::Task<qint64> LorebookImportService::importFromPath(QString path)
{
    QString text;
    try {
        text = TextFileReader::readUtf8<LorebookImportException>(
            QString::fromLatin1(ImportLimits::lorebookLabel), path, ImportLimits::lorebookBytes);
    } catch (const LorebookImportException&) {
        // Passed on unchanged, so the handler below does not put a second prefix before its
        // message.
        throw;
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Error reading lorebook JSON file"), error);
        throw LorebookImportException(
            QStringLiteral("Could not read file: ") + QString::fromUtf8(error.what()));
    }
    ParsedCharacterBook book = parseLorebook(text);
    // A world-info file carries no name of its own: the user knows it by its file name.
    if (book.name.isEmpty())
        book.name = QFileInfo(path).completeBaseName();
    co_return co_await persistLorebook(std::move(book));
}

ParsedCharacterBook LorebookImportService::parseLorebook(const QString& text)
{
    // The bytes are kept beside the document because the order of the keys can only be found in
    // the text.
    const QByteArray json = text.toUtf8();
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        logger.error(QStringLiteral("Error reading lorebook JSON file"), error.errorString());
        throw LorebookImportException(
            QStringLiteral("Could not read file: ") + error.errorString());
    }
    if (!document.isObject()) {
        throw LorebookImportException(
            QStringLiteral("Invalid lorebook file: root must be a JSON object."));
    }
    ParsedCharacterBook book
        = CharacterV2Parser::parseCharacterBook(detectAndExtract(document.object(), json));
    // Counted after parsing, so values that detectAndExtract dropped cannot make a file look
    // filled.
    if (book.entries.isEmpty())
        throw LorebookImportException(
            QStringLiteral("No valid lorebook entries found in the file."));
    if (book.entries.size() > ImportLimits::maxLorebookEntries) {
        throw LorebookImportException(
            QStringLiteral("Too many lorebook entries (%1). Maximum is 10000.")
                .arg(book.entries.size()));
    }
    return book;
}

QJsonObject LorebookImportService::detectAndExtract(const QJsonObject& root, const QByteArray& json)
{
    const QString wrapperKey = QStringLiteral("character_book");
    const QString entriesKey = QStringLiteral("entries");
    // Up to two wrappers are removed: {"character_book": {"character_book": {...}}} gives the
    // innermost object.
    if (root.value(wrapperKey).isObject()) {
        const QJsonObject wrapped = root.value(wrapperKey).toObject();
        const QJsonValue inner = wrapped.value(wrapperKey);
        return inner.isObject() ? inner.toObject() : wrapped;
    }
    const QJsonValue entries = root.value(entriesKey);
    // A list already has its order, and a missing `entries` is left for the parser to deal with.
    if (!entries.isObject())
        return root;
    // Keyed entries, in the order the file lists them.
    const QJsonObject keyed = entries.toObject();
    // For a file listing "2" before "10" this gives 2, 10, where keyed.keys() would give "10",
    // "2".
    QStringList keys = JsonKeyOrder::memberKeys(json, entriesKey);
    // Differing counts mean the scan and Qt disagree about the object; sorted keys then lose the
    // order but no entry.
    if (keys.size() != keyed.size())
        keys = keyed.keys();
    QJsonArray list;
    for (const QString& key : keys) {
        const QJsonValue value = keyed.value(key);
        if (value.isObject())
            list.append(value);
    }
    // Works on a copy of the root, so the book's other fields stay and only `entries` changes.
    QJsonObject book = root;
    book.insert(entriesKey, list);
    return book;
}

QCoro::Task<qint64> LorebookImportService::persistLorebook(ParsedCharacterBook book)
{
    try {
        // One transaction: a failure leaves no part of the lorebook behind.
        const QString fallbackName = QStringLiteral("Imported Lorebook");
        // Awaited inside the try block: a task handed back unawaited would fail outside it, past
        // the handler below.
        co_return co_await ParsedBookWriter::store(
            m_lorebooks, std::move(book), fallbackName, std::nullopt, logger);
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Failed to persist lorebook import"), error);
        throw LorebookImportException(
            QStringLiteral("Failed to save lorebook: ") + QString::fromUtf8(error.what()));
    }
}
