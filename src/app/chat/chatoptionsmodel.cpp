/*
 * Feeds the pickers of one chat's options and stores the choices made in them. Each picker has a
 * free coroutine that builds its rows from the repositories and DAOs, and loadList() runs it and
 * puts the rows into the matching list model. Changes go through run... coroutines that start from
 * the invokable methods, whose callers do not wait; failures therefore surface as notices. These
 * coroutines may outlive the model, so each holds a guarded pointer and checks it before raising a
 * notice, emitting a signal or filling a list.
 */
#include "app/chat/chatoptionsmodel.h"

#include "app/appcontext.h"
#include "app/chat/chatnotifier.h"
#include "app/common/asyncvalue.h"
#include "core/utils/logger.h"
#include "data/database/daos/activelorebookentriesdao.h"
#include "data/database/daos/lorebooksdao.h"
#include "data/parsers/chatexportservice.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/lorebookrepository.h"
#include "domain/repositories/personarepository.h"
#include "domain/repositories/systempromptrepository.h"

#include <QHash>
#include <QPointer>
#include <QSet>

namespace {

const Logger logger("ChatOptionsModel");

PickerRow activeEntryRow(qint64 entryId, bool isConstant, qint64 lorebookId,
    const QString& lorebookName, const QString& name, qint64 remainingTtl)
{
    return { .id = entryId,
        .name = name,
        .lorebookId = lorebookId,
        .lorebookName = lorebookName,
        .isConstant = isConstant,
        .remainingTtl = remainingTtl };
}

// The picker's look for each kind of prompt: an icon-font name and a label.
std::pair<QString, QString> promptTypeLook(SystemPromptType type)
{
    switch (type) {
    case SystemPromptType::harborLamp:
        return { QStringLiteral("nightlight"), QStringLiteral("Harbor-Lamp") };
    case SystemPromptType::paprika:
        return { QStringLiteral("restaurant"), QStringLiteral("Paprika") };
    case SystemPromptType::imported:
        return { QStringLiteral("download"), QStringLiteral("Imported") };
    // Leaves the switch for the shared fallback, which also catches a value outside the
    // enumerators. With no default label, compilers can warn when a new kind is not handled here.
    case SystemPromptType::custom:
        break;
    }
    return { QStringLiteral("note"), QStringLiteral("Custom") };
}

} // namespace

// The list models are children of this object and die with it, so a list pointer is valid only
// while the model lives.
ChatOptionsModel::ChatOptionsModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_personas(new PickerListModel(this))
    , m_systemPrompts(new PickerListModel(this))
    , m_lorebooks(new PickerListModel(this))
    , m_activeEntries(new PickerListModel(this))
{
    // Its lists load on request; there is nothing to wait for before the sheet can open.
    setReady();
}

void ChatOptionsModel::setChatId(qint64 chatId)
{
    // Setting the same id again emits nothing. A new id does not reload anything here: the lists
    // keep their rows until the next load call.
    if (m_chatId == chatId)
        return;
    m_chatId = chatId;
    emit chatIdChanged();
}

// Falls back from the name to the first key to a fixed label: an empty name with keys "dragon" and
// "wyrm" gives "dragon". Static because the row builder below needs it without a model.
QString ChatOptionsModel::entryDisplayName(const QString& name, const QStringList& keys)
{
    if (!name.isEmpty())
        return name;
    if (!keys.isEmpty())
        return keys.first();
    return QStringLiteral("Unnamed Entry");
}

namespace {

// Each list's rows, read on the database worker; a failure throws and becomes a notice.
QCoro::Task<QList<PickerRow>> personaRows(AppContext& context, qint64 chatId)
{
    // Read only to learn which persona the chat has chosen, and with it which row is selected.
    const ChatEntity chat = co_await context.chatRepository().getChatById(chatId);
    const QList<PersonaEntity> personas = co_await context.personaRepository().getAllPersonas();
    QList<PickerRow> rows;
    // Id 0 stands for no persona of the chat's own; choosePersona() turns it back into an empty
    // value.
    rows.append({ .id = 0,
        .name = QStringLiteral("Default Persona"),
        .description = QStringLiteral("Use your default persona"),
        .selected = !chat.personaId().has_value() });
    for (const PersonaEntity& persona : personas) {
        // An empty optional never equals an id, so when the chat has no persona of its own only
        // the first row is selected. isDefault is independent of that.
        rows.append({ .id = persona.id(),
            .name = persona.name(),
            .description = persona.description(),
            .isDefault = persona.isDefault(),
            .selected = chat.personaId() == persona.id() });
    }
    co_return rows;
}

QCoro::Task<QList<PickerRow>> systemPromptRows(AppContext& context, qint64 chatId)
{
    const ChatEntity chat = co_await context.chatRepository().getChatById(chatId);
    const QList<SystemPromptEntity> prompts
        = co_await context.systemPromptRepository().getAllSystemPrompts();
    QList<PickerRow> rows;
    // The same convention as for personas: id 0 means the chat has no prompt of its own, and
    // chooseSystemPrompt() maps it back.
    rows.append({ .id = 0,
        .name = QStringLiteral("None (use character default)"),
        .typeLabel = QStringLiteral("Use the character card's built-in prompt"),
        .icon = QStringLiteral("block"),
        .selected = !chat.systemPromptId().has_value() });
    for (const SystemPromptEntity& prompt : prompts) {
        // promptTypeLook() returns the icon first and the label second; both are strings, so a
        // swap would go unnoticed by the compiler.
        const auto [icon, label] = promptTypeLook(prompt.type());
        rows.append({ .id = prompt.id(),
            .name = prompt.name(),
            .typeLabel = label,
            .icon = icon,
            .isDefault = prompt.isDefault(),
            .selected = chat.systemPromptId() == prompt.id() });
    }
    co_return rows;
}

QCoro::Task<QList<PickerRow>> lorebookRows(AppContext& context, qint64 chatId)
{
    const QList<db::Lorebook> all = co_await context.lorebooksDao().getAllLorebooks();
    const QList<db::Lorebook> linked = co_await context.lorebooksDao().getLorebooksForChat(chatId);
    // Gathered into a set so that each book below needs one lookup. Several rows may be selected
    // at once, unlike in the two lists above.
    QSet<qint64> linkedIds;
    for (const db::Lorebook& book : linked)
        linkedIds.insert(book.id);
    QList<PickerRow> rows;
    for (const db::Lorebook& book : all) {
        rows.append({ .id = book.id,
            .name = book.name,
            .description = book.description,
            .selected = linkedIds.contains(book.id) });
    }
    co_return rows;
}

// Takes the rows from the notifier's last activation if there is one, and otherwise rebuilds them
// from the database: enabled entries of the books that apply, if constant or with a stored record
// for this chat.
QCoro::Task<QList<PickerRow>> activeEntryRows(AppContext& context, qint64 chatId)
{
    QList<PickerRow> rows;
    // The last generation's activation is the freshest answer while the chat is open.
    const std::shared_ptr<ChatNotifier> notifier = context.chatNotifier(chatId);
    // There is no suspension inside this block, so the referenced result cannot be replaced
    // halfway. A result with no matches also ends here, giving an empty list rather than the
    // database's answer.
    if (const auto& result = notifier->state().lastLorebookResult) {
        for (const MatchedEntryInfo& match : result->matchedEntries) {
            rows.append(activeEntryRow(match.entry.id(), match.entry.constant(),
                match.entry.lorebookId(), match.lorebookName,
                ChatOptionsModel::entryDisplayName(match.entry.name(), match.entry.keys()),
                match.remainingTtl));
        }
        co_return rows;
    }
    const ChatEntity chat = co_await context.chatRepository().getChatById(chatId);
    // Three sources are joined: books linked to the chat, global ones and those of its character.
    // A book can come from more than one, which is why ids are tracked below.
    QList<db::Lorebook> books = co_await context.lorebooksDao().getLorebooksForChat(chatId);
    books += co_await context.lorebooksDao().getGlobalLorebooks();
    books += co_await context.lorebooksDao().getLorebooksForCharacter(chat.characterId());
    const QList<db::ActiveLorebookEntry> active
        = co_await context.activeLorebookEntriesDao().getActiveEntriesForChat(chatId);
    // Turns left by entry id, from the records stored for this chat.
    QHash<qint64, qint64> remaining;
    for (const db::ActiveLorebookEntry& entry : active)
        remaining.insert(entry.lorebookEntryId, entry.remainingTtl);
    QSet<qint64> seen;
    for (const db::Lorebook& book : books) {
        // Without this, a book both global and linked to the chat would list its entries twice.
        if (seen.contains(book.id))
            continue;
        seen.insert(book.id);
        const QList<LorebookEntryEntity> entries
            = co_await context.lorebookRepository().getEntriesForLorebook(book.id);
        for (const LorebookEntryEntity& entry : entries) {
            // A disabled entry is left out even if it is constant or still has turns recorded.
            if (!entry.isEnabled())
                continue;
            const QString name = ChatOptionsModel::entryDisplayName(entry.name(), entry.keys());
            // Constant entries need no record and show 0 turns, even when one exists. Of two
            // others, one recorded with 3 turns is listed with 3 and one without a record is
            // skipped; the test is for the record, not for a number above zero.
            if (entry.constant())
                rows.append(activeEntryRow(entry.id(), true, book.id, book.name, name, 0));
            else if (remaining.contains(entry.id()))
                rows.append(activeEntryRow(
                    entry.id(), false, book.id, book.name, name, remaining.value(entry.id())));
        }
    }
    co_return rows;
}

} // namespace

void ChatOptionsModel::loadPersonas()
{
    // The returned task is dropped; QCoro tasks start at once and run on without it. Errors from
    // the loader are caught inside loadList(), so nothing is lost with the task.
    loadList(personaRows, m_personas, QStringLiteral("Failed to load personas: "));
}

void ChatOptionsModel::loadSystemPrompts()
{
    loadList(systemPromptRows, m_systemPrompts, QStringLiteral("Failed to load system prompts: "));
}

void ChatOptionsModel::loadLorebooks()
{
    reloadLorebooks();
}

// Separate from loadLorebooks() because it returns the task, which lets runSetLorebookLinked()
// wait for the fresh rows.
QCoro::Task<void> ChatOptionsModel::reloadLorebooks()
{
    return loadList(lorebookRows, m_lorebooks, QStringLiteral("Failed to load lorebooks: "));
}

void ChatOptionsModel::loadActiveEntries()
{
    loadList(activeEntryRows, m_activeEntries, QStringLiteral("Failed to load lorebook entries: "));
}

// The prefix is taken by value, since it is used after a suspension, when the caller's string may
// be gone.
QCoro::Task<void> ChatOptionsModel::loadList(
    RowsLoader load, PickerListModel* list, QString failurePrefix)
{
    if (!this->context())
        co_return;
    QPointer<ChatOptionsModel> self(this);
    AppContext* context = this->context();
    // Read before the first suspension, so the loader works with one id throughout.
    const qint64 chatId = m_chatId;
    QList<PickerRow> rows;
    try {
        rows = co_await load(*context, chatId);
    } catch (...) {
        // The message has to be fetched inside the handler, while the exception is current. The
        // list keeps its earlier rows on failure.
        if (self)
            raiseNotice(failurePrefix + currentExceptionMessage(), NoticeCenter::Tone::Failure);
        co_return;
    }
    // Also guards the list, which is destroyed together with this model.
    if (!self)
        co_return;
    list->setRows(std::move(rows));
}

void ChatOptionsModel::choosePersona(qint64 personaId)
{
    // Ids of 0 or below clear the chat's own choice: 0 becomes an empty value, 5 stays 5.
    const std::optional<qint64> chosen
        = personaId > 0 ? std::optional<qint64>(personaId) : std::nullopt;
    // Captured by value because the lambda runs after this method has returned.
    runUpdateChat([chosen](const ChatEntity& chat) { return chat.withPersonaId(chosen); },
        QStringLiteral("Failed to change persona: "));
}

void ChatOptionsModel::chooseSystemPrompt(qint64 promptId)
{
    // As for personas, 0 leaves the chat without a prompt of its own.
    const std::optional<qint64> chosen
        = promptId > 0 ? std::optional<qint64>(promptId) : std::nullopt;
    runUpdateChat([chosen](const ChatEntity& chat) { return chat.withSystemPromptId(chosen); },
        QStringLiteral("Failed to change system prompt: "));
}

// Reads the stored chat, lets the change derive a new entity from it and writes that back whole.
// The change must therefore build on the chat it is given, or other fields would be overwritten.
QCoro::Task<void> ChatOptionsModel::runUpdateChat(
    std::function<ChatEntity(const ChatEntity&)> change, QString failurePrefix)
{
    if (!this->context())
        co_return;
    QPointer<ChatOptionsModel> self(this);
    AppContext* context = this->context();
    try {
        // Read afresh, so a change made elsewhere since the sheet opened is kept.
        const ChatEntity chat = co_await context->chatRepository().getChatById(m_chatId);
        // Uses only locals and parameters, so the update is still made if the model is destroyed
        // during the read.
        co_await context->chatRepository().updateChat(change(chat));
    } catch (...) {
        if (self)
            raiseNotice(failurePrefix + currentExceptionMessage(), NoticeCenter::Tone::Failure);
    }
}

void ChatOptionsModel::setLorebookLinked(qint64 lorebookId, bool linked)
{
    runSetLorebookLinked(lorebookId, linked);
}

QCoro::Task<void> ChatOptionsModel::runSetLorebookLinked(qint64 lorebookId, bool linked)
{
    if (!this->context())
        co_return;
    QPointer<ChatOptionsModel> self(this);
    AppContext* context = this->context();
    const qint64 chatId = m_chatId;
    try {
        if (linked) {
            // Linking adds only the link; it creates no activation records here.
            co_await context->lorebooksDao().linkLorebookToChat(chatId, lorebookId);
        } else {
            co_await context->lorebooksDao().unlinkLorebookFromChat(chatId, lorebookId);
            // Removes the book's activation records for this chat, which the link alone does not
            // cover. It runs second, so if it fails the unlink above has already been requested
            // and completed.
            co_await context->activeLorebookEntriesDao().clearForLorebookInChat(chatId, lorebookId);
        }
    } catch (...) {
        if (self)
            raiseNotice(QStringLiteral("Failed to update lorebooks: ") + currentExceptionMessage(),
                NoticeCenter::Tone::Failure);
    }
    // Reached after success and failure alike, so the picker goes back to what is actually stored
    // instead of keeping a tick that was not saved.
    if (self)
        co_await reloadLorebooks();
}

void ChatOptionsModel::deleteChat()
{
    runDeleteChat();
}

QCoro::Task<void> ChatOptionsModel::runDeleteChat()
{
    if (!this->context())
        co_return;
    QPointer<ChatOptionsModel> self(this);
    AppContext* context = this->context();
    try {
        // The id is read before the suspension; afterwards the model is touched only through the
        // guard.
        co_await context->chatRepository().deleteChat(m_chatId);
    } catch (...) {
        if (self)
            raiseNotice(QStringLiteral("Failed to delete chat: ") + currentExceptionMessage(),
                NoticeCenter::Tone::Failure);
        // Returning here keeps chatDeleted from being emitted for a chat that could not be
        // deleted.
        co_return;
    }
    if (self)
        emit chatDeleted();
}

void ChatOptionsModel::exportChat()
{
    runExportChat();
}

QCoro::Task<void> ChatOptionsModel::runExportChat()
{
    if (!this->context())
        co_return;
    QPointer<ChatOptionsModel> self(this);
    AppContext* context = this->context();
    try {
        // An empty path means no file was written because the dialog was cancelled, so no notice
        // follows.
        const std::optional<QString> path
            = co_await context->chatExportService().exportChat(m_chatId);
        if (self && path)
            raiseNotice(QStringLiteral("Chat exported successfully"), NoticeCenter::Tone::Success);
    } catch (...) {
        // Logged even when the model is gone. The notice below is kept general, unlike the others
        // here, so the cause is found only in the log.
        logger.warning(QStringLiteral("Export failed: ") + currentExceptionMessage());
        if (self)
            raiseNotice(QStringLiteral("Export failed"), NoticeCenter::Tone::Failure);
    }
}
