/*
 * Turns the older messages of a chat into a prompt, sends it to the model and stores the answer
 * with the sort order it reaches, the frontier. generateSummary admits a run through m_running and
 * hands it to summarize, which reads the summary and messages, picks a batch, builds the prompt
 * and waits for the reply. No transaction stays open during that wait, so a SummaryBasis carries
 * what was read into the final transaction, where it is compared with the store before the write.
 * shouldAutoSummarize only answers a question; starting the run is left to its caller.
 */
#include "summaryservice.h"

#include "core/errors/errordescription.h"
#include "core/utils/logger.h"
#include "data/api/openaiclient.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/transaction.h"

#include <QScopeGuard>

#include <tuple>
#include <utility>

namespace {

const Logger logger("SummaryService");

// What a summary run was computed from: the summary row it extended (none when the chat had
// none) and the messages it summarised.
struct SummaryBasis {
    std::optional<db::ChatSummary> summary;
    // Must not be empty, because holds() takes its range from the first and last message.
    QList<db::Message> batch;

    // Whether the store still holds both, read inside the caller's transaction. The summary
    // counts as unchanged while its text, frontier and count are; a row made meanwhile with
    // nothing in it stands for no row.
    bool holds(Connection& c, qint64 chatId) const
    {
        const std::optional<db::ChatSummary> now = ChatSummariesDao::getSummaryForChat(c, chatId);
        // Folds a row, or its absence, into one comparable tuple. A null and an empty QString
        // compare equal in Qt, so a missing row matches a row with empty text, no frontier and a
        // count of 0.
        const auto state = [](const std::optional<db::ChatSummary>& row) {
            return row ? std::tuple(
                       row->content, row->lastSummarizedSortOrder, row->summarizedMessageCount)
                       : std::tuple(QString(), std::optional<qint64>(), qint64(0));
        };
        if (state(now) != state(summary))
            return false;
        // Reads the whole sort order range and not just the known ids, so a message inserted
        // between them is noticed too. With a batch from 4 to 9, a new message at 10 lies outside
        // and does not spoil the result.
        Statement current = c.prepare(
            QStringLiteral("SELECT id, content FROM messages WHERE chat_id = ? AND sort_order >= ? "
                           "AND sort_order <= ? ORDER BY sort_order, id"));
        current.bind(1, chatId);
        current.bind(2, batch.first().sortOrder);
        current.bind(3, batch.last().sortOrder);
        for (const db::Message& message : batch) {
            // Rows and batch are walked in step: a deleted message ends the rows early or shifts
            // the ids, and an edited or swiped one differs in its content.
            if (!current.step() || current.int64(0) != message.id
                || current.text(1) != message.content)
                return false;
        }
        // A row left over means the range now holds more messages than were summarised.
        return !current.step();
    }
};

// Opens both templates. Objects at namespace scope are initialised in the order they are defined
// in a file, so this text and preserveAndFormat have to stay above the templates joined from them.
const QString introduction = QStringLiteral(
    "You are the narrative memory of an ongoing role-play. Read the messages below and write "
    "down what the story needs to remember. The most recent messages are left out on purpose: "
    "they stay live in the chat context. Never describe or guess anything that happens after "
    "the given messages.\n\n");

// The section headings are instructions to the model only: summarize stores the reply as one text
// and does not look for them.
const QString preserveAndFormat = QStringLiteral(
    "=What To Preserve=\n"
    "- How each character talks: their voice, habits of speech, the words they favour.\n"
    "- Emotional specifics: what each character feels and why, not just that something "
    "happened.\n"
    "- Unresolved tension: open questions, promises, threats, secrets.\n"
    "- Physical reality: where everyone is, what they wear and carry, injuries, the time.\n"
    "- Tone: the mood and style of the story so far.\n\n"
    "=Output Format=\n"
    "Write exactly two sections:\n"
    "[THE STORY SO FAR]\n"
    "2 to 4 paragraphs of prose that capture the arc, the emotions and the atmosphere.\n"
    "[WHAT MUST NOT BE FORGOTTEN]\n"
    "A flat list of terse one-line entries: open threads and secrets, who knows what, physical "
    "states, relationship dynamics, location, time and objects, anything small but "
    "load-bearing. Nothing is dropped from this list until the story contradicts it.\n\n");

} // namespace

// Has no place for an existing summary, since it is chosen only when there is no summary text.
const QString SummaryService::firstSummaryTemplate = introduction
    + QStringLiteral("=What You Must Understand=\n"
                     "Role-play is collaborative fiction. How a moment felt, the voice it was "
                     "said in and what is still unresolved matter as much as the events "
                     "themselves.\n\n")
    + preserveAndFormat + QStringLiteral("=Messages To Summarize=\n{{messages}}");

const QString SummaryService::updateTemplate = introduction
    + QStringLiteral("An existing summary is given below. Write an updated summary that "
                     "integrates the new events into it.\n\n"
                     "=Integration Rules=\n"
                     "- Update both output sections.\n"
                     "- Condense older events if needed, but never drop unresolved information.\n"
                     "- Remove a list entry only when it is resolved or contradicted.\n"
                     "- When in doubt, keep it.\n\n")
    + preserveAndFormat
    + QStringLiteral("=Existing Summary=\n{{existing_summary}}\n\n=New Messages=\n{{messages}}");

// The database and the DAOs are kept by reference, so they must outlive the service and its runs.
SummaryService::SummaryService(std::shared_ptr<OpenAIClient> client, AppDatabase& database,
    MessagesDao& messages, ChatSummariesDao& summaries)
    : m_client(std::move(client))
    , m_database(database)
    , m_messages(messages)
    , m_summaries(summaries)
{
}

// The recent messages are subtracted first because a run would leave them out anyway. With 10
// recent messages and an interval of 20, 29 unsummarised messages give 19 and no run, while 30
// give 20 and a run.
QCoro::Task<bool> SummaryService::shouldAutoSummarize(qint64 chatId,
    std::optional<qint64> lastSummarizedSortOrder, int recentMessageCount, bool enabled,
    int triggerInterval)
{
    if (!enabled)
        co_return false;
    const qint64 unsummarized = lastSummarizedSortOrder
        ? co_await m_messages.getUnsummarizedCount(chatId, *lastSummarizedSortOrder)
        : co_await m_messages.getMessageCountForChat(chatId);
    co_return unsummarized - recentMessageCount >= triggerInterval;
}

// The parameters are taken by value because the coroutine goes on after its caller's expression
// has ended; references could dangle by then.
QCoro::Task<SummaryGenerationResult> SummaryService::generateSummary(
    QString characterName, qint64 chatId, AppSettingsEntity settings, QString userName)
{
    // Nothing is awaited between this check and the insert below, so two calls on the same thread
    // cannot both get past it.
    if (m_running.contains(chatId)) {
        logger.info(
            QStringLiteral("Skipping summary for chat %1 — already in progress").arg(chatId));
        co_return SummaryResult::AlreadyRunning {};
    }
    m_running.insert(chatId);
    // Clears the mark on each way out, an exception included. It is created after the check, as a
    // refused call would otherwise remove the mark of the run in progress. Awaiting summarize here
    // keeps the guard alive until that run has ended.
    const auto release = qScopeGuard([this, chatId] { m_running.remove(chatId); });
    co_return co_await summarize(characterName, chatId, settings, userName);
}

QCoro::Task<SummaryGenerationResult> SummaryService::summarize(
    QString characterName, qint64 chatId, AppSettingsEntity settings, QString userName)
{
    // Set only in the catch block. Each path through the try block that does not throw returns
    // from there, so the code after it has an error to describe.
    std::exception_ptr error;
    try {
        // The summary and the messages as of one moment.
        auto read = [chatId](Connection& c) {
            return std::pair(ChatSummariesDao::getSummaryForChat(c, chatId),
                MessagesDao::getMessagesForChat(c, chatId));
        };
        const auto [row, all] = co_await m_database.run(read);
        const QString existing = row ? row->content : QString();
        // Text and frontier are used separately: the text decides on the template, the frontier on
        // the messages. A row with emptied text can still carry a frontier.
        const std::optional<qint64> frontier = row ? row->lastSummarizedSortOrder : std::nullopt;

        QList<db::Message> unsummarized;
        for (const db::Message& message : all) {
            // The message at the frontier is already part of the summary, hence the strict
            // comparison.
            if (!frontier || message.sortOrder > *frontier)
                unsummarized << message;
        }
        const qsizetype recent = settings.summaryRecentMessageCount();
        if (unsummarized.size() <= recent)
            co_return SummaryResult::NotEnoughMessages {};
        // With 35 unsummarised messages and 10 recent ones, the first 25 are taken. The check
        // above leaves at least one message here, which last() and SummaryBasis rely on.
        const QList<db::Message> batch = unsummarized.first(unsummarized.size() - recent);

        // A prompt from the settings replaces both built-in templates, so the same text serves
        // first summaries and updates.
        const QString promptTemplate = !settings.summaryPrompt().isEmpty()
            ? settings.summaryPrompt()
            : existing.isEmpty() ? firstSummaryTemplate
                                 : updateTemplate;
        const QString prompt
            = assemblePrompt(existing.isEmpty() ? std::nullopt : std::optional(existing),
                formatMessagesForSummary(batch, characterName, userName), promptTemplate);

        ChatCompletionRequest request {
            .model
            = settings.summaryModel().isEmpty() ? settings.apiModel() : settings.summaryModel(),
            .messages = { { QStringLiteral("system"), prompt } },
            .temperature = 0.3,
            .maxTokens = settings.summaryMaxTokens(),
        };
        const ChatCompletionResponse response = co_await m_client->createChatCompletion(request);
        // Stored as the model wrote it, trimmed.
        const QString text = response.choices.isEmpty()
            ? QString()
            : response.choices.first().message.content.trimmed();
        // Covers a reply without choices as well as one of whitespace only. The frontier stays
        // where it was, so the next run takes these messages up again.
        if (text.isEmpty()) {
            logger.warning(
                QStringLiteral("Summary API returned empty response for chat %1").arg(chatId));
            co_return SummaryResult::EmptyResponse {};
        }

        const qint64 newFrontier = batch.last().sortOrder;
        // The count runs over all runs: 40 messages from before and a batch of 25 give 65.
        const qint64 count = (row ? row->summarizedMessageCount : 0) + batch.size();
        // While the model wrote, the user may have edited, deleted or swiped a message, or
        // changed the summary: the result then describes a chat that no longer exists, and
        // storing it would undo that change (an emptied summary filled again).
        const SummaryBasis basis { row, batch };
        auto store = [chatId, basis, text, newFrontier, count](Connection& c) {
            // Comparison and write share one transaction, so no change can slip in between them.
            return inTransaction(c, [&] {
                if (!basis.holds(c, chatId))
                    return false;
                // The comparison also passes when the chat has no row yet, so one is ensured
                // before its content is updated.
                ChatSummariesDao::ensureSummaryRow(c, chatId);
                ChatSummariesDao::updateContent(c, chatId, text, newFrontier, count);
                return true;
            });
        };
        if (!co_await m_database.run(store)) {
            logger.warning(QStringLiteral("Summary for chat %1 dropped: the chat or its summary "
                                          "changed while it was written")
                               .arg(chatId));
            co_return SummaryResult::Outdated {};
        }
        logger.info(QStringLiteral("Summary generated for chat %1: %2 messages summarized, "
                                   "frontier at sortOrder %3")
                        .arg(chatId)
                        .arg(count)
                        .arg(newFrontier));
        co_return SummaryResult::Success {};
    } catch (...) {
        error = std::current_exception();
    }
    const QString description = ErrorDescription::describe(error);
    logger.error(QStringLiteral("Summary generation failed for chat %1").arg(chatId), description);
    co_return SummaryResult::ApiError { description };
}

// Writes each message as "Name: text" on a new line.
QString SummaryService::formatMessagesForSummary(
    const QList<db::Message>& messages, const QString& characterName, const QString& userName)
{
    QStringList lines;
    for (const db::Message& message : messages) {
        // Any role other than assistant gets the user's name.
        const QString& name = message.role == QLatin1String("assistant") ? characterName : userName;
        lines << name + QStringLiteral(": ") + message.content;
    }
    QString text = lines.join(QLatin1Char('\n'));
    qsizetype end = text.size();
    // Trims the end only, so leading whitespace of the first message survives. A last message
    // without text leaves "Name:" with no space behind it.
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

// Fills the template with the summary first and the messages second. A template with neither
// placeholder therefore ends with the summary block followed by the messages block.
QString SummaryService::assemblePrompt(const std::optional<QString>& existingSummary,
    const QString& messagesText, const QString& promptTemplate)
{
    QString prompt = promptTemplate;
    // Replaces each occurrence of the placeholder, or appends the block after a blank line, so a
    // custom prompt that leaves a placeholder out still carries the data.
    const auto place = [&prompt](const QString& placeholder, const QString& wrapped) {
        if (prompt.contains(placeholder))
            prompt.replace(placeholder, wrapped);
        else
            prompt += QStringLiteral("\n\n") + wrapped;
    };
    if (existingSummary && !existingSummary->isEmpty()) {
        place(QStringLiteral("{{existing_summary}}"),
            QStringLiteral("<existing_summary>\n") + *existingSummary
                + QStringLiteral("\n</existing_summary>"));
    }
    place(QStringLiteral("{{messages}}"),
        QStringLiteral("<messages>\n") + messagesText + QStringLiteral("\n</messages>"));
    return prompt;
}
