/*
 * Turns one user action on a chat into a stream of ChatStreamState events, and changes the stored
 * message history. The generating operations differ just in the Generation they hand to guarded,
 * which pulls run: it loads the history, prepare builds the request from lorebook matches, summary
 * and settings, streamed or nonStreamed talks to the model, and complete writes the answer to the
 * database. The history operations send lambdas to the database worker, where the helpers at the
 * top work on the caller's Connection inside its transaction. A stored summary covers messages up
 * to a sort order, so edits, deletions, cuts and continuations empty it when they reach into that
 * range. Summary checks and fork rebuilds are started without being awaited, so they take copies
 * of what they need, and the objects they borrow must outlive them.
 */
#include "chatservice.h"

#include "core/errors/emptyreplyexception.h"
#include "core/errors/errordescription.h"
#include "core/errors/stateerror.h"
#include "core/utils/logger.h"
#include "data/api/canceltoken.h"
#include "data/api/httpexception.h"
#include "data/api/openaiclient.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/activelorebookentriesdao.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/messagesdao.h"
#include "data/database/transaction.h"
#include "data/repositories/entityconversions.h"
#include "lorebookservice.h"
#include "streamedreply.h"
#include "summaryservice.h"
#include "thinkingtagparser.h"
#include "tokencounter.h"

using namespace ChatStream;

namespace {

const Logger logger("ChatService");

// Compared with stored roles to decide which messages get an initial alternative and which may be
// regenerated, continued or forked.
const QString assistantRole = QStringLiteral("assistant");

// A null token means the operation cannot be cancelled, so the answer is false.
bool isCancelled(const std::shared_ptr<CancelToken>& token)
{
    return token && token->isCancelled();
}

// Lets absent thinking text reach the database as no value instead of an empty string. Text made
// of spaces is not empty and is kept.
std::optional<QString> noneWhenEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Stores one message at the end of the chat. Reading the next sort order and inserting happen
// in one job on the database worker, so two writers never take the same place.
QCoro::Task<void> appendMessage(
    AppDatabase& database, qint64 chatId, QString role, QString content, QString thinking)
{
    // The lambda holds copies because it runs on the database worker, apart from this coroutine.
    auto body = [chatId, role, content, thinking](Connection& c) {
        db::MessagesCompanion message = db::MessagesCompanion::insert(
            chatId, role, content, MessagesDao::getNextSortOrder(c, chatId));
        const qint64 tokens = TokenCounter::countTokens(content);
        message.tokenCount = tokens;
        // Messages of other roles are inserted without an alternative, and a thinking text passed
        // for them is dropped.
        if (role != assistantRole)
            return MessagesDao::insertMessage(c, message);
        // The message row and its first alternative receive the same content, token count and
        // thinking, so both agree from the start.
        message.thinkingContent = noneWhenEmpty(thinking);
        return MessagesDao::insertAssistantMessageWithInitialAlternative(
            c, message, content, tokens, noneWhenEmpty(thinking));
    };
    co_await database.run(body);
}

// Empties the chat's summary when it covers the message at `sortOrder`, inside the caller's
// transaction. The whole summary goes, frontier and count with it: a frontier kept behind an
// empty text would leave the earlier messages out of both the summary and the prompt for good.
void emptySummaryCovering(Connection& c, qint64 chatId, qint64 sortOrder)
{
    const std::optional<db::ChatSummary> summary = ChatSummariesDao::getSummaryForChat(c, chatId);
    // A summary reaching sort order 12 is emptied by a change at 12 or at 5, while a change at 13
    // leaves it alone. With no summary, or one without a frontier, there is nothing to empty.
    if (!summary || !summary->lastSummarizedSortOrder
        || *summary->lastSummarizedSortOrder < sortOrder)
        return;
    ChatSummariesDao::clearContent(c, chatId);
}

// The new text of a message, keeping its thinking text, inside the caller's transaction.
void editInTransaction(
    Connection& c, qint64 messageId, const QString& text, qint64 tokens, bool summaries)
{
    // The stored row supplies the thinking text that is written back unchanged, and the chat and
    // sort order needed for the summary check.
    const db::Message message = MessagesDao::getMessageById(c, messageId);
    const bool changed = MessagesDao::updateMessageAndActiveAlternative(
        c, messageId, text, message.thinkingContent, tokens);
    // When the DAO reports no change, the summary still matches the messages and stays.
    if (changed && summaries)
        emptySummaryCovering(c, message.chatId, message.sortOrder);
}

// Cuts the chat back to the message, which stays; returns its sort order. Inside the caller's
// transaction.
qint64 cutBackInTransaction(
    Connection& c, qint64 chatId, qint64 messageId, bool summaries, bool activeEntries)
{
    const db::Message message = MessagesDao::getMessageById(c, messageId);
    // Checked before anything is deleted: the sort order of a message from another chat would cut
    // this chat at an unrelated place.
    if (message.chatId != chatId)
        throw StateError(QStringLiteral("Message does not belong to this chat."));
    MessagesDao::deleteMessagesAfter(c, chatId, message.sortOrder);
    // The chat's whole active set goes, since nothing here ties an entry to the messages that
    // stay.
    if (activeEntries)
        ActiveLorebookEntriesDao::clearForChat(c, chatId);
    // The kept message counts as covered too: after a cut at sort order 10, a summary that ends
    // exactly at 10 is emptied, while one ending at 9 stays.
    if (summaries)
        emptySummaryCovering(c, chatId, message.sortOrder);
    return message.sortOrder;
}

// The user's name in summaries: the persona's, or "User" without one.
QString userName(const ChatPromptInputs& inputs)
{
    return inputs.persona ? inputs.persona->name() : QStringLiteral("User");
}

// Runs detached, so the service is held by shared pointer and the inputs are a copy. The DAO is
// borrowed and must be non-null, which startAutoSummaryCheck makes sure of.
QCoro::Task<void> autoSummaryCheck(std::shared_ptr<SummaryService> summaryService,
    ChatSummariesDao* summaries, ChatPromptInputs inputs)
{
    try {
        const std::optional<db::ChatSummary> summary
            = co_await summaries->getSummaryForChat(inputs.chatId);
        // A chat without a summary row, or with its summary switched off, is left alone.
        if (!summary || !summary->enabled)
            co_return;
        const AppSettingsEntity& settings = inputs.settings;
        const bool due = co_await summaryService->shouldAutoSummarize(inputs.chatId,
            summary->lastSummarizedSortOrder, settings.summaryRecentMessageCount(), true,
            settings.summaryTriggerInterval());
        if (due) {
            co_await summaryService->generateSummary(
                inputs.character.name(), inputs.chatId, settings, userName(inputs));
        }
    } catch (const std::exception& error) {
        // Nobody awaits this task, so an exception would reach no one; it is logged here and the
        // finished turn is unaffected.
        logger.warning(QStringLiteral("Auto-summarize check failed (non-fatal): ")
            + QString::fromUtf8(error.what()));
    }
}

// The parts the rebuild of a fork needs; they outlive the call that started it.
struct ForkRebuild {
    // The raw pointers are borrowed and must stay valid until the rebuild ends. This one is used
    // when there is a lorebook service.
    MessagesDao* messages = nullptr;
    LorebookService* lorebookService = nullptr;
    ActiveLorebookEntriesDao* activeLorebookEntries = nullptr;
    // Shared ownership keeps the service alive while the rebuild is suspended, even if the
    // ChatService goes away.
    std::shared_ptr<SummaryService> summaryService;
    qint64 chatId = 0;
    qint64 characterId = 0;
    QString characterName;
    QString userName;
    AppSettingsEntity settings;
};

// Rebuilds the lorebook state of a new fork, then its summary. The two parts are independent: a
// failed lorebook step is logged and the summary is still attempted.
QCoro::Task<void> rebuildFork(ForkRebuild fork)
{
    try {
        // Clearing comes first, so that the matching below starts from an empty active set.
        if (fork.activeLorebookEntries)
            co_await fork.activeLorebookEntries->clearForChat(fork.chatId);
        if (fork.lorebookService) {
            const QList<MessageEntity> history = EntityConversions::toEntities(
                co_await fork.messages->getMessagesForChat(fork.chatId));
            // The last argument is the same skipTtlDecrement flag that prepare passes: replaying
            // the copied history is not a new turn, so the entries do not age.
            co_await fork.lorebookService->getMatchesForChat(
                fork.chatId, history, fork.characterId, true);
        }
    } catch (const std::exception& error) {
        logger.warning(QStringLiteral("Fork lorebook rebuild failed for chat %1: %2")
                           .arg(fork.chatId)
                           .arg(QString::fromUtf8(error.what())));
    }
    if (!fork.settings.summaryEnabled() || !fork.summaryService)
        co_return;
    const SummaryGenerationResult result = co_await fork.summaryService->generateSummary(
        fork.characterName, fork.chatId, fork.settings, fork.userName);
    // An API failure comes back as one alternative of the result variant and not as an exception,
    // so it has to be looked for.
    if (const auto* failed = std::get_if<SummaryResult::ApiError>(&result)) {
        logger.warning(QStringLiteral("Fork summary generation failed for chat %1: %2")
                           .arg(fork.chatId)
                           .arg(failed->message));
    }
}

} // namespace

// Sent by prepare as the closing system message of a Continue request. It is not stored in the
// chat.
const QString ChatService::continueInstruction = QStringLiteral(
    "Continue writing from where you left off. Do not repeat any text that has already been "
    "written. Continue seamlessly from the exact point where the previous response ended.");

// The database and messages pointers are dereferenced here and must not be null. The lorebook,
// active entries and summary dependencies may be null, which switches their features off. Without
// a context builder passed in, the service creates its own, and m_ownContextBuilder has to be
// initialised before m_contextBuilder, which is taken from it.
ChatService::ChatService(Dependencies dependencies)
    : m_client(std::move(dependencies.client))
    , m_database(*dependencies.database)
    , m_messages(*dependencies.messages)
    , m_ownContextBuilder(
          dependencies.contextBuilder ? std::nullopt : std::optional<ContextBuilder>(std::in_place))
    , m_contextBuilder(
          dependencies.contextBuilder ? *dependencies.contextBuilder : *m_ownContextBuilder)
    , m_lorebookService(dependencies.lorebookService)
    , m_activeLorebookEntries(dependencies.activeLorebookEntries)
    , m_summaryService(std::move(dependencies.summaryService))
    , m_summaries(dependencies.summaries)
{
}

// --- generating operations -------------------------------------------------------------------

QCoro::AsyncGenerator<ChatStreamState> ChatService::sendMessage(
    std::shared_ptr<CancelToken> cancelToken, ChatPromptInputs inputs, QString text)
{
    // The generator is lazy: the user's message is not stored until the consumer pulls the first
    // event.
    return guarded({ .operation = Operation::Send,
        .cancelToken = std::move(cancelToken),
        .inputs = std::move(inputs),
        .text = std::move(text) });
}

// Answers the history as it stands, without adding a user message first.
QCoro::AsyncGenerator<ChatStreamState> ChatService::generateResponse(
    std::shared_ptr<CancelToken> cancelToken, ChatPromptInputs inputs)
{
    return guarded({ .operation = Operation::Generate,
        .cancelToken = std::move(cancelToken),
        .inputs = std::move(inputs) });
}

// Takes no message id, because run picks the last assistant message of the chat itself.
QCoro::AsyncGenerator<ChatStreamState> ChatService::regenerate(
    std::shared_ptr<CancelToken> cancelToken, ChatPromptInputs inputs)
{
    return guarded({ .operation = Operation::Regenerate,
        .cancelToken = std::move(cancelToken),
        .inputs = std::move(inputs) });
}

// The id is checked later, in run: it must name an assistant message of this chat, otherwise the
// stream ends with an error event.
QCoro::AsyncGenerator<ChatStreamState> ChatService::continueWriting(
    std::shared_ptr<CancelToken> cancelToken, ChatPromptInputs inputs, qint64 messageId)
{
    return guarded({ .operation = Operation::Continue,
        .cancelToken = std::move(cancelToken),
        .inputs = std::move(inputs),
        .targetMessageId = messageId });
}

// Wraps run so that the terminal event comes last and an exception becomes a StreamError event.
// The terminal event is held back until run's generator is destroyed and the follow-up work has
// started.
QCoro::AsyncGenerator<ChatStreamState> ChatService::guarded(Generation generation)
{
    std::optional<ChatStreamState> terminal;
    std::exception_ptr error;
    try {
        // run receives a copy, so the operation and inputs are still intact here for the log and
        // the summary check.
        auto events = run(generation);
        auto event = co_await events.begin();
        while (event != events.end()) {
            // Leaving the loop and the try block destroys the inner generator, which releases what
            // it holds before the consumer sees the final event.
            if (isTerminal(*event)) {
                terminal = *event;
                break;
            }
            ChatStreamState relayed = *event;
            co_yield relayed;
            co_await ++event;
        }
    } catch (...) {
        // A coroutine cannot suspend inside a catch handler, so the exception is kept and turned
        // into an event after it.
        error = std::current_exception();
    }
    if (error) {
        const QString description = ErrorDescription::describe(error);
        // Indexed by the operation's numeric value, so the order must stay Send, Generate,
        // Regenerate, Continue, starting at zero. A new operation needs its own entry here and in
        // nonStreamed.
        static const char* const failureLogs[] = { "sendMessage failed", "generateResponse failed",
            "regenerate failed", "continueWriting failed" };
        logger.error(QString::fromLatin1(failureLogs[int(generation.operation)]), description);
        terminal = StreamError { description, error };
    } else if (generation.operation == Operation::Send) {
        // Started before the last event: a consumer may stop pulling right after it.
        startAutoSummaryCheck(generation.inputs);
    }
    // If run ended without a terminal event, the stream simply ends too.
    if (!terminal)
        co_return;
    ChatStreamState last = *terminal;
    co_yield last;
}

// Works on its own copy of the generation, filling in the target message and the history as it
// goes. Exceptions are left to guarded.
QCoro::AsyncGenerator<ChatStreamState> ChatService::run(Generation generation)
{
    const ChatPromptInputs& inputs = generation.inputs;
    const AppSettingsEntity& settings = inputs.settings;

    if (generation.operation == Operation::Send) {
        // Stored before the history is read, so the prompt below includes it. The message stays in
        // the chat if the generation fails or is cancelled afterwards.
        co_await appendMessage(
            m_database, inputs.chatId, QStringLiteral("user"), generation.text, QString());
        ChatStreamState saved = UserMessageSaved {};
        co_yield saved;
    }
    QList<db::Message> history = co_await m_messages.getMessagesForChat(inputs.chatId);
    if (generation.operation == Operation::Regenerate) {
        auto last = std::find_if(history.crbegin(), history.crend(),
            [](const db::Message& message) { return message.role == assistantRole; });
        if (last == history.crend()) {
            ChatStreamState refused
                = StreamError { QStringLiteral("No assistant message to regenerate.") };
            co_yield refused;
            co_return;
        }
        // The id is read while the iterator is still valid, since the resize below removes the
        // element it points to.
        generation.targetMessageId = last->id;
        // Keeps just what came before the answer being replaced. base() points one past the
        // element found, hence the minus one: with user, assistant, user, assistant the match is
        // at index 3, base() is at 4, and 4 - 1 leaves the first three messages. User messages
        // after the last answer are dropped as well, from the prompt but not from the database.
        history.resize(std::distance(history.cbegin(), last.base()) - 1);
    } else if (generation.operation == Operation::Continue) {
        // Searching the loaded history proves both that the message is in this chat and that the
        // assistant wrote it. The history is not cut here, so later messages remain in the prompt.
        const bool found = std::any_of(
            history.cbegin(), history.cend(), [&generation](const db::Message& message) {
                return message.id == generation.targetMessageId && message.role == assistantRole;
            });
        if (!found) {
            ChatStreamState refused
                = StreamError { QStringLiteral("No assistant message to continue.") };
            co_yield refused;
            co_return;
        }
    }
    generation.history = history;
    const QList<MessageEntity> historyEntities = EntityConversions::toEntities(history);

    // The report costs extra work, so it is built just when the chat's owner wants to inspect
    // requests.
    std::optional<PromptReport> report;
    if (inputs.lastSent)
        report.emplace();
    Prepared prepared
        = co_await prepare(generation, historyEntities, report ? &*report : nullptr, false);
    // Sent even without a lorebook service, then with an empty result, so consumers can count on
    // this event.
    ChatStreamState matched
        = LorebookMatched { prepared.lorebook.value_or(LorebookMatchResult {}) };
    co_yield matched;
    if (prepared.context.warning) {
        ChatStreamState warning = StreamWarning { *prepared.context.warning };
        co_yield warning;
    }
    const ChatCompletionRequest request = prepared.request;
    // Recorded before the request goes out, so a request that fails can be inspected too. The
    // report is set whenever lastSent is, which makes the dereference valid.
    if (inputs.lastSent)
        *inputs.lastSent = InspectedRequest { request, *report, QDateTime::currentDateTime() };
    // The same setting fills the request's stream flag in prepare, so the way the reply is read
    // fits the way it was asked for.
    auto events
        = settings.streaming() ? streamed(generation, request) : nonStreamed(generation, request);
    auto event = co_await events.begin();
    while (event != events.end()) {
        ChatStreamState relayed = *event;
        co_yield relayed;
        co_await ++event;
    }
}

// Builds the request in the order its parts depend on each other: lorebook matches, then summary,
// then context, then the request itself. The report may be null. dryRun reaches the lorebook
// service through the reporting branch, so a dry run needs a report.
QCoro::Task<ChatService::Prepared> ChatService::prepare(const Generation& generation,
    const QList<MessageEntity>& history, PromptReport* report, bool dryRun)
{
    const ChatPromptInputs& inputs = generation.inputs;
    const AppSettingsEntity& settings = inputs.settings;
    Prepared prepared;

    if (m_lorebookService) {
        // Only a newly sent message counts as a turn for lorebook entries. Regenerating,
        // continuing or generating again on the same history must not use up their remaining time.
        const bool skipTtlDecrement = generation.operation != Operation::Send;
        if (report) {
            LorebookService::ExplainedMatches explained
                = co_await m_lorebookService->explainMatchesForChat(
                    inputs.chatId, history, inputs.character.id(), skipTtlDecrement, dryRun);
            prepared.lorebook = std::move(explained.result);
            report->lore = std::move(explained.entries);
        } else {
            prepared.lorebook = co_await m_lorebookService->getMatchesForChat(
                inputs.chatId, history, inputs.character.id(), skipTtlDecrement);
        }
    }

    std::optional<QString> summary;
    std::optional<qint64> lastSummarizedSortOrder;
    if (m_summaries) {
        const std::optional<db::ChatSummary> row
            = co_await m_summaries->getSummaryForChat(inputs.chatId);
        // Text and frontier are passed on together or not at all. A frontier without its text
        // would tell the builder that messages are summarized when no summary is in the prompt.
        if (row && row->enabled && !row->content.isEmpty()) {
            summary = row->content;
            lastSummarizedSortOrder = row->lastSummarizedSortOrder;
        }
    }

    prepared.context = m_contextBuilder.buildContext(
        {
            .cardFormatter = inputs.cardFormatter,
            .character = inputs.character,
            .history = history,
            .lastSummarizedSortOrder = lastSummarizedSortOrder,
            .lorebookResult = prepared.lorebook,
            .persona = inputs.persona,
            .postHistory = inputs.postHistory,
            .preHistory = inputs.preHistory,
            .contextMaxTokens = settings.contextMaxTokens(),
            .maxTokens = settings.maxTokens(),
            .summary = summary,
        },
        report);
    // Appended after the context is built, so it is the last thing the model reads. The report
    // gets the same message and a block for it, to stay in step with the request.
    if (generation.operation == Operation::Continue) {
        const ChatMessage instruction { QStringLiteral("system"), continueInstruction };
        prepared.context.messages << instruction;
        if (report) {
            report->messages << instruction;
            report->blocks.append({ PromptReport::BlockKind::ClosingInstructions,
                TokenCounter::countMessageTokens(instruction) });
        }
    }

    // Reasoning is either asked for or left unset; an explicit false is not sent.
    prepared.request = {
        .model = settings.apiModel(),
        .messages = prepared.context.messages,
        .temperature = settings.temperature(),
        .topP = settings.topP(),
        .maxTokens = settings.maxTokens(),
        .stream = settings.streaming(),
        .includeReasoning = settings.showThinking() ? std::optional(true) : std::nullopt,
    };
    co_return prepared;
}

// Builds the request a generation would send now, without sending it or storing a message.
QCoro::Task<InspectedRequest> ChatService::inspectNextRequest(ChatPromptInputs inputs)
{
    const QList<db::Message> history = co_await m_messages.getMessagesForChat(inputs.chatId);
    const QList<MessageEntity> entities = EntityConversions::toEntities(history);
    // Generate is the operation that neither trims the history nor adds an instruction, and it
    // leaves the entries' remaining time alone.
    Generation generation { .operation = Operation::Generate, .inputs = std::move(inputs) };
    generation.history = history;
    PromptReport report;
    Prepared prepared = co_await prepare(generation, entities, &report, true);
    // The null date marks a request that has not been sent, in contrast to the timestamp run
    // records.
    co_return InspectedRequest { prepared.request, report, QDateTime() };
}

// Reads the reply chunk by chunk and yields the text accumulated so far, not the single pieces.
// Errors from the client pass through to guarded.
QCoro::AsyncGenerator<ChatStreamState> ChatService::streamed(
    Generation generation, ChatCompletionRequest request)
{
    const bool showThinking = generation.inputs.settings.showThinking();
    // An empty Generating event goes out before the request starts, so the consumer can show that
    // work is under way.
    ChatStreamState started = Generating {};
    co_yield started;

    StreamedReply reply(showThinking);
    {
        // The inner scope ends the life of the chunk generator, and with it the request, before
        // the answer is stored.
        auto chunks = m_client->createChatCompletionStream(request, generation.cancelToken);
        auto chunk = co_await chunks.begin();
        while (chunk != chunks.end()) {
            // Chunks without choices are skipped, and just the first choice is read.
            if (!(*chunk).choices.isEmpty()) {
                const ChatCompletionChunkChoice& choice = (*chunk).choices.first();
                // add tells whether there is something new to show, so chunks that change nothing
                // visible cause no event.
                if (reply.add(choice.delta.content.value_or(QString()),
                        choice.delta.reasoningContent.value_or(QString()))) {
                    ChatStreamState progress = Generating { reply.content(), reply.thinking() };
                    co_yield progress;
                }
                // Checked after the delta is added, because the finishing chunk may still carry
                // text.
                if (choice.finishReason)
                    break; // leaving the scope releases the request
            }
            co_await ++chunk;
        }
    }

    // A cancelled stream stores nothing: the partial text shown so far is dropped and the chat
    // keeps its earlier messages.
    if (isCancelled(generation.cancelToken)) {
        ChatStreamState cancelled = StreamCancelled {};
        co_yield cancelled;
        co_return;
    }
    // Must come before content and thinking are read for storing, so that they are in their final
    // state.
    reply.finish();
    ChatStreamState done = co_await complete(generation, reply.content(), reply.thinking(), true);
    co_yield done;
}

// Waits for the whole reply in one piece. Unlike streamed, it turns client failures into events
// itself, because its log texts name the non-streaming mode.
QCoro::AsyncGenerator<ChatStreamState> ChatService::nonStreamed(
    Generation generation, ChatCompletionRequest request)
{
    const bool showThinking = generation.inputs.settings.showThinking();
    const bool appending = generation.operation == Operation::Continue;
    ChatStreamState started = Generating {};
    co_yield started;

    std::optional<ChatCompletionResponse> response;
    std::exception_ptr error;
    bool cancelled = false;
    try {
        response = co_await m_client->createChatCompletion(request, generation.cancelToken);
    } catch (const HttpException& exception) {
        // Cancelling makes the client throw as well, so this kind is sorted out from real failures
        // and not reported as an error.
        if (exception.kind() == HttpException::Kind::Cancelled)
            cancelled = true;
        else
            error = std::current_exception();
    } catch (...) {
        error = std::current_exception();
    }
    // Also covers a token cancelled while a complete response was arriving: that response is
    // discarded. A real failure takes precedence over the token and is reported below.
    if (cancelled || (!error && isCancelled(generation.cancelToken))) {
        ChatStreamState stopped = StreamCancelled {};
        co_yield stopped;
        co_return;
    }
    if (error) {
        // Indexed by operation like the table in guarded; Send and Generate share one text.
        static const char* const failureLogs[] = { "non-streaming completion failed",
            "non-streaming completion failed", "regenerate non-streaming completion failed",
            "continue non-streaming completion failed" };
        const QString description = ErrorDescription::describe(error);
        logger.error(QString::fromLatin1(failureLogs[int(generation.operation)]), description);
        ChatStreamState failed = StreamError { description, error };
        co_yield failed;
        co_return;
    }
    if (response->choices.isEmpty()) {
        ChatStreamState empty
            = StreamError { QStringLiteral("No response received from the model.") };
        co_yield empty;
        co_return;
    }

    const ChatResponseMessage& message = response->choices.first().message;
    // The flag is true for Continue, where the reply is the rest of a text already begun.
    const ThinkingTagParser::Extracted extracted
        = ThinkingTagParser::extractFromComplete(message.content, appending);
    const QString reasoning = message.reasoningContent.value_or(QString());
    // With thinking hidden the result is empty. Otherwise the separate reasoning field wins over
    // thinking found in the content: given reasoning "a" and extracted thinking "b", "a" is used,
    // and "b" counts when the field is missing or empty.
    const QString thinking = !showThinking ? QString()
        : !reasoning.isEmpty()             ? reasoning
                                           : extracted.thinking;
    // Gives the consumer the full continuation once before it is stored, as no earlier event
    // carried any of its text.
    if (appending) {
        ChatStreamState whole = Generating { extracted.content, thinking };
        co_yield whole;
    }
    ChatStreamState done = co_await complete(generation, extracted.content, thinking, false);
    co_yield done;
}

// Stores the finished answer in the way the operation calls for and returns the closing event.
// Thinking alone is enough to count as an answer: empty content with thinking "plan" is stored.
QCoro::Task<ChatStreamState> ChatService::complete(
    const Generation& generation, QString content, QString thinking, bool streaming)
{
    const ChatPromptInputs& inputs = generation.inputs;
    // An answer with nothing in it is no message: stored, it would be an empty bubble reported
    // as a success. Nothing is stored, and the user gets a failure to try again.
    if (content.trimmed().isEmpty() && thinking.trimmed().isEmpty()) {
        logger.warning(
            QStringLiteral("Empty reply from model \"%1\"").arg(inputs.settings.apiModel()));
        // The exception is created but not thrown, so that the event carries it in the same form
        // as failures caught elsewhere.
        const std::exception_ptr error = std::make_exception_ptr(EmptyReplyException());
        co_return StreamError { ErrorDescription::describe(error), error };
    }
    // A hint for the log when the user wants thinking but the model sent none; the answer is
    // stored regardless.
    const auto warnWithoutThinking = [&](const char* streamingMode, const char* plainMode) {
        if (inputs.settings.showThinking() && thinking.isEmpty()) {
            logger.warning(QStringLiteral("No reasoning content received for model \"%1\" (%2)")
                               .arg(inputs.settings.apiModel(),
                                   QLatin1String(streaming ? streamingMode : plainMode)));
        }
    };

    switch (generation.operation) {
    case Operation::Send:
    case Operation::Generate:
        co_await appendMessage(m_database, inputs.chatId, assistantRole, content, thinking);
        warnWithoutThinking("streaming mode", "non-streaming mode");
        co_return StreamDone {};
    case Operation::Regenerate:
        // The new text becomes another alternative of the existing message, so the earlier answer
        // is kept and the message keeps its place in the chat.
        co_await m_messages.saveAlternativeAndActivate(generation.targetMessageId, content,
            noneWhenEmpty(thinking), TokenCounter::countTokens(content));
        warnWithoutThinking("regenerate streaming", "regenerate non-streaming");
        co_return AlternativeSaved {};
    case Operation::Continue: {
        if (!content.isEmpty() || !thinking.trimmed().isEmpty()) {
            co_await m_messages.appendToMessageAndActiveAlternative(
                generation.targetMessageId, content, noneWhenEmpty(thinking));
        }
        // Read for its chat and sort order, which decide whether the summary covers the message
        // that has just grown.
        const db::Message message = co_await m_messages.getMessageById(generation.targetMessageId);
        co_await invalidateSummary(message.chatId, message.sortOrder);
        co_return StreamDone {};
    }
    }
    co_return StreamDone {};
}

void ChatService::startAutoSummaryCheck(const ChatPromptInputs& inputs) const
{
    // Both are needed: the DAO tells whether a summary is enabled, the service decides whether one
    // is due and writes it.
    if (!m_summaryService || !m_summaries)
        return;
    // Not awaited: the check and its summary run outlive the turn.
    autoSummaryCheck(m_summaryService, m_summaries, inputs);
}

// --- history operations ----------------------------------------------------------------------

// Each history operation below is one job in one transaction: the message is read, changed and
// the summary that covered it emptied together, so a failure anywhere (or a crash) leaves the
// chat exactly as it was, and the message cannot go away between the check and the write.

QCoro::Task<void> ChatService::switchAlternative(qint64 alternativeIndex, qint64 messageId)
{
    // Only this flag goes into the job, so the lambda on the database worker does not touch the
    // service's members.
    const bool summaries = m_summaries != nullptr;
    auto body = [alternativeIndex, messageId, summaries](Connection& c) {
        inTransaction(c, [&] {
            const db::Message message = MessagesDao::getMessageById(c, messageId);
            // The summary was written from the text shown before, so it goes when another
            // alternative really became active.
            if (MessagesDao::switchAlternative(c, messageId, alternativeIndex) && summaries)
                emptySummaryCovering(c, message.chatId, message.sortOrder);
        });
    };
    co_await m_database.run(body);
}

QCoro::Task<void> ChatService::editMessage(qint64 messageId, QString text)
{
    const bool summaries = m_summaries != nullptr;
    // Counted before the job is queued, which keeps this work off the database worker and out of
    // the transaction.
    const qint64 tokens = TokenCounter::countTokens(text);
    auto body = [messageId, text, tokens, summaries](Connection& c) {
        inTransaction(c, [&] { editInTransaction(c, messageId, text, tokens, summaries); });
    };
    co_await m_database.run(body);
}

QCoro::Task<void> ChatService::deleteMessage(qint64 messageId)
{
    const bool summaries = m_summaries != nullptr;
    auto body = [messageId, summaries](Connection& c) {
        inTransaction(c, [&] {
            // Read before the deletion, since the row's chat and sort order are needed afterwards
            // and could no longer be fetched.
            const db::Message message = MessagesDao::getMessageById(c, messageId);
            if (MessagesDao::deleteMessage(c, messageId) && summaries)
                emptySummaryCovering(c, message.chatId, message.sortOrder);
        });
    };
    co_await m_database.run(body);
}

// Cuts this chat back in place and returns the sort order of the message that stays. Copying into
// a new chat is the work of forkConversation.
QCoro::Task<qint64> ChatService::forkAtMessage(qint64 chatId, qint64 messageId)
{
    const bool summaries = m_summaries != nullptr;
    const bool activeEntries = m_activeLorebookEntries != nullptr;
    auto body = [chatId, messageId, summaries, activeEntries](Connection& c) {
        return inTransaction(c,
            [&] { return cutBackInTransaction(c, chatId, messageId, summaries, activeEntries); });
    };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> ChatService::editAndCutBack(qint64 chatId, qint64 messageId, QString text)
{
    const bool summaries = m_summaries != nullptr;
    const bool activeEntries = m_activeLorebookEntries != nullptr;
    const qint64 tokens = TokenCounter::countTokens(text);
    auto body = [chatId, messageId, text, tokens, summaries, activeEntries](Connection& c) {
        return inTransaction(c, [&] {
            // The edit precedes the membership check in the cut. If the message belongs to another
            // chat, the check throws and the shared transaction undoes the edit as well.
            editInTransaction(c, messageId, text, tokens, summaries);
            return cutBackInTransaction(c, chatId, messageId, summaries, activeEntries);
        });
    };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> ChatService::forkConversation(QString characterName, qint64 chatId,
    AppSettingsEntity settings, qint64 messageId, QString userName)
{
    // Carries the character id out of the transaction along with the new chat's id, so the rebuild
    // need not read the chat again.
    struct Forked {
        qint64 id = 0;
        qint64 characterId = 0;
    };
    const bool summaryEnabled = settings.summaryEnabled();
    auto body = [chatId, messageId, summaryEnabled](Connection& c) {
        return inTransaction(c, [&] {
            const db::Chat chat = MessagesDao::getChatById(c, chatId);
            const db::Message message = MessagesDao::getMessageById(c, messageId);
            if (message.chatId != chatId)
                throw StateError(QStringLiteral("Message does not belong to this chat."));
            // Together with the check above, this runs before the first write, so a refused fork
            // creates no chat.
            if (message.role != assistantRole)
                throw StateError(QStringLiteral("Only assistant messages can be forked."));
            // The fork keeps the source's character, persona, system prompt and folder. A chat
            // titled "Harbor" gives "Fork of Harbor".
            db::ChatsCompanion fork = db::ChatsCompanion::insert(chat.characterId);
            fork.personaId = chat.personaId;
            fork.systemPromptId = chat.systemPromptId;
            fork.folderId = chat.folderId;
            fork.title = QStringLiteral("Fork of ") + chat.title;
            // The sort order of the chosen message marks where the copied history ends.
            const qint64 id = MessagesDao::forkChatWithMessages(
                c, fork, chatId, summaryEnabled, message.sortOrder);
            return Forked { id, chat.characterId };
        });
    };
    // The new chat is committed once this returns, so the rebuild below can read its messages in
    // jobs of its own.
    const Forked forked = co_await m_database.run(body);
    const qint64 forkId = forked.id;

    // Not awaited: the new chat opens at once while its context is rebuilt.
    rebuildFork({ .messages = &m_messages,
        .lorebookService = m_lorebookService,
        .activeLorebookEntries = m_activeLorebookEntries,
        .summaryService = m_summaryService,
        .chatId = forkId,
        .characterId = forked.characterId,
        .characterName = characterName,
        .userName = userName,
        .settings = settings });
    co_return forkId;
}

// Runs emptySummaryCovering in a transaction of its own, for complete, whose write does not go
// through one of the history jobs. Without a summaries DAO it does nothing.
QCoro::Task<void> ChatService::invalidateSummary(qint64 chatId, qint64 sortOrder)
{
    if (!m_summaries)
        co_return;
    auto body = [chatId, sortOrder](Connection& c) {
        inTransaction(c, [&] { emptySummaryCovering(c, chatId, sortOrder); });
    };
    co_await m_database.run(body);
}
