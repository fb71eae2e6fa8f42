/*
 * Takes a chat file from parsing to a stored import, with the user choosing the character in
 * between. A file comes from the picker or from a queue of paths; its parsed result waits in
 * m_parsed while the characters are read and sorted with name matches on top, and choose() hands
 * it to the service for storing. A busy model or a waiting result holds back the next queued file.
 * When a store ends or the user cancels, the queue goes on through the event loop.
 */
#include "app/chats/chatimportmodel.h"

#include "app/appcontext.h"
#include "core/errors/chatimportexception.h"
#include "core/extensions/stringx.h"
#include "data/parsers/chatimportservice.h"
#include "domain/repositories/characterrepository.h"

#include <QCollator>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

ChatImportModel::ChatImportModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    setReady();
}

void ChatImportModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

// The error must not be null, as std::rethrow_exception requires. Only a ChatImportException
// brings its own message; anything else becomes one fixed sentence.
QString ChatImportModel::failureText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ChatImportException& failure) {
        return failure.message();
    } catch (...) {
        return QStringLiteral("An unexpected error occurred during import");
    }
}

// Names equal to the wanted one, ignoring case, come first; the rest follow by folded name in
// collator order. For the wanted name "anna", the list Zed, Ben, Anna becomes Anna, Ben, Zed.
QList<CharacterEntity> ChatImportModel::bestMatchesFirst(
    QList<CharacterEntity> characters, const QString& name)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QString wanted = name.toLower();
    struct Keyed {
        bool best;
        QString key;
        CharacterEntity character;
    };
    QList<Keyed> keyed;
    keyed.reserve(characters.size());
    // The braces evaluate left to right, so both reads of c.name() are done before c is moved
    // away. The folded key is built once here and not again in each comparison.
    for (CharacterEntity& c : characters)
        keyed.append(
            { c.name().toLower() == wanted, StringX::foldedForSearch(c.name()), std::move(c) });
    // Names equal but for accents or case keep a fixed order: the full name decides.
    std::stable_sort(keyed.begin(), keyed.end(), [&collator](const Keyed& a, const Keyed& b) {
        if (a.best != b.best)
            return a.best;
        const int byKey = collator.compare(a.key, b.key);
        return byKey != 0 ? byKey < 0
                          : collator.compare(a.character.name(), b.character.name()) < 0;
    });
    QList<CharacterEntity> sorted;
    sorted.reserve(keyed.size());
    for (Keyed& k : keyed)
        sorted.append(std::move(k.character));
    return sorted;
}

bool ChatImportModel::nameHolds(const QString& name, const QString& query)
{
    return StringX::foldedForSearch(name).contains(StringX::foldedForSearch(query.trimmed()));
}

void ChatImportModel::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    showCharacters();
}

// Filters the full list kept in m_allCharacters, so a shortened query brings rows back without
// another database read.
void ChatImportModel::showCharacters()
{
    m_characters.clear();
    for (const QVariant& row : std::as_const(m_allCharacters))
        if (nameHolds(row.toMap().value(QStringLiteral("name")).toString(), m_query))
            m_characters.append(row);
    emit charactersChanged();
}

void ChatImportModel::start()
{
    if (!context() || m_busy)
        return;
    pickAndParse();
}

QCoro::Task<void> ChatImportModel::pickAndParse()
{
    QPointer<ChatImportModel> self(this);
    ChatImportService& service = context()->chatImportService();
    setBusy(true);
    try {
        std::optional<ChatParseResult> parsed = co_await service.pickAndParseFile();
        if (!self)
            co_return;
        // Busy falls before characterWanted() is emitted, because choose() does nothing while it
        // is set.
        setBusy(false);
        if (!parsed)
            co_return; // cancelled
        m_parsed = std::move(parsed);
        emit charactersChanged();
        emit characterWanted();
        loadCharacters();
    } catch (...) {
        if (!self)
            co_return;
        setBusy(false);
        raiseNotice(failureText(std::current_exception()), NoticeCenter::Tone::Failure);
    }
}

void ChatImportModel::loadCharacters()
{
    if (context())
        readCharacters();
}

QCoro::Task<void> ChatImportModel::readCharacters()
{
    QPointer<ChatImportModel> self(this);
    m_charactersLoading = true;
    m_charactersFailed = false;
    emit charactersChanged();
    try {
        const QList<CharacterEntity> all
            = co_await context()->characterRepository().getAllCharacters();
        if (!self)
            co_return;
        // The same comparison as in bestMatchesFirst(), so the rows flagged here are the ones
        // sorted to the top.
        const QString wanted = fileCharacterName().toLower();
        QVariantList rows;
        for (const CharacterEntity& c : bestMatchesFirst(all, fileCharacterName()))
            rows.append(QVariantMap { { QStringLiteral("characterId"), c.id() },
                { QStringLiteral("name"), c.name() },
                { QStringLiteral("avatarPath"), c.avatarPath().value_or(QString()) },
                { QStringLiteral("bestMatch"), c.name().toLower() == wanted } });
        m_allCharacters = rows;
        m_charactersLoading = false;
    } catch (...) {
        if (!self)
            co_return;
        m_allCharacters.clear();
        m_charactersLoading = false;
        // Tells a failed read apart from a list that is empty because there are no characters;
        // showCharacters() below announces either outcome.
        m_charactersFailed = true;
    }
    showCharacters();
}

void ChatImportModel::choose(qint64 characterId)
{
    if (!context() || !m_parsed || m_busy)
        return;
    ChatParseResult result = std::move(*m_parsed);
    // A moved-from optional still holds a value, so it is reset by hand; otherwise m_parsed would
    // still count as a waiting file and openNextFile() would stay blocked.
    m_parsed.reset();
    store(std::move(result), characterId);
}

void ChatImportModel::cancel()
{
    m_parsed.reset();
    emit charactersChanged();
    openNextFileLater();
}

void ChatImportModel::openFiles(const QStringList& paths)
{
    m_waitingFiles.append(paths);
    openNextFile();
}

void ChatImportModel::openNextFileLater()
{
    // After the picker that ends now has closed, so the next one opens as a new dialog.
    if (!m_waitingFiles.isEmpty())
        QMetaObject::invokeMethod(this, &ChatImportModel::openNextFile, Qt::QueuedConnection);
}

void ChatImportModel::openNextFile()
{
    // Stops at a file that parses: with a, b and c waiting and a unreadable, a raises a notice, b
    // sets m_parsed and ends the loop, and c waits until cancel() or store() moves the queue on.
    while (context() && !m_busy && !m_parsed && !m_waitingFiles.isEmpty()) {
        const QString path = m_waitingFiles.takeFirst();
        try {
            m_parsed = ChatImportService::parseFile(path);
        } catch (...) {
            raiseNotice(QFileInfo(path).fileName() + QStringLiteral(": ")
                    + failureText(std::current_exception()),
                NoticeCenter::Tone::Failure);
            continue;
        }
        emit charactersChanged();
        emit characterWanted();
        loadCharacters();
    }
}

QCoro::Task<void> ChatImportModel::store(ChatParseResult result, qint64 characterId)
{
    QPointer<ChatImportModel> self(this);
    ChatImportService& service = context()->chatImportService();
    setBusy(true);
    try {
        const qint64 chatId = co_await service.persistImport(std::move(result), characterId);
        if (!self)
            co_return;
        setBusy(false);
        raiseNotice(QStringLiteral("Chat imported successfully"), NoticeCenter::Tone::Success);
        emit imported(chatId);
    } catch (...) {
        if (!self)
            co_return;
        setBusy(false);
        raiseNotice(failureText(std::current_exception()), NoticeCenter::Tone::Failure);
    }
    // Reached after success and failure alike, with busy already lowered, since openNextFile()
    // opens nothing while it is set.
    openNextFileLater();
}
