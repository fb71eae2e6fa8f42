#pragma once

#include "chatpromptinputs.h"
#include "chatstreamstate.h"
#include "contextbuilder.h"
#include "data/api/models/chatcompletionrequest.h"
#include "data/database/tables/messagestable.h"

#include <QList>
#include <QString>
#include <qcoro/qcoroasyncgenerator.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ActiveLorebookEntriesDao;
class AppDatabase;
class CancelToken;
class ChatSummariesDao;
class LorebookService;
class MessagesDao;
class OpenAIClient;
class SummaryService;

// Runs the turns of a conversation and the operations that change its history. A generating
// operation is a lazy stream of ChatStreamState events: nothing happens until it is pulled, it
// stops where the consumer stops pulling, and it ends with exactly one terminal event. Holds no
// per-chat state; the caller keeps the service alive while it pulls, and the background work it
// starts (automatic summaries, the rebuild of a fork) holds its own parts.
class ChatService {
public:
    // The optional parts may be null; a step that needs a missing one finds nothing.
    struct Dependencies {
        std::shared_ptr<OpenAIClient> client;
        AppDatabase* database = nullptr;
        MessagesDao* messages = nullptr;
        const ContextBuilder* contextBuilder = nullptr; // a private one when null
        LorebookService* lorebookService = nullptr;
        ActiveLorebookEntriesDao* activeLorebookEntries = nullptr;
        std::shared_ptr<SummaryService> summaryService;
        ChatSummariesDao* summaries = nullptr;
    };

    explicit ChatService(Dependencies dependencies);

    static const QString continueInstruction;

    // Stores the user's text, then answers it.
    QCoro::AsyncGenerator<ChatStreamState> sendMessage(
        std::shared_ptr<CancelToken> cancelToken, ChatPromptInputs inputs, QString text);
    // Answers the history as it stands (after an edit, or a retry).
    QCoro::AsyncGenerator<ChatStreamState> generateResponse(
        std::shared_ptr<CancelToken> cancelToken, ChatPromptInputs inputs);
    // A new alternative for the last assistant message, from the history before it.
    QCoro::AsyncGenerator<ChatStreamState> regenerate(
        std::shared_ptr<CancelToken> cancelToken, ChatPromptInputs inputs);
    // More text at the end of an assistant message, with no separator.
    QCoro::AsyncGenerator<ChatStreamState> continueWriting(
        std::shared_ptr<CancelToken> cancelToken, ChatPromptInputs inputs, qint64 messageId);

    // What a reply to the history as it stands would send, built by the same steps as a
    // generation, with nothing sent and nothing stored (the lorebook's counters included).
    QCoro::Task<InspectedRequest> inspectNextRequest(ChatPromptInputs inputs);

    QCoro::Task<void> switchAlternative(qint64 alternativeIndex, qint64 messageId);
    QCoro::Task<void> editMessage(qint64 messageId, QString text);
    // Removes the message and its alternatives; a summary that covered it is emptied.
    QCoro::Task<void> deleteMessage(qint64 messageId);
    // Cuts the chat back to the message (which stays); returns its sort order.
    QCoro::Task<qint64> forkAtMessage(qint64 chatId, qint64 messageId);
    // Edits the message and cuts the chat back to it, all or nothing (before answering it
    // again); returns its sort order.
    QCoro::Task<qint64> editAndCutBack(qint64 chatId, qint64 messageId, QString text);
    // A new chat with the history up to an assistant message; returns its id. Lorebook
    // activation and, when summaries are on, a summary of the new chat follow in the background.
    QCoro::Task<qint64> forkConversation(QString characterName, qint64 chatId,
        AppSettingsEntity settings, qint64 messageId, QString userName);

private:
    enum class Operation { Send, Generate, Regenerate, Continue };

    // One generating call: what the caller asked for, and the history found for it.
    struct Generation {
        Operation operation = Operation::Send;
        std::shared_ptr<CancelToken> cancelToken;
        ChatPromptInputs inputs;
        QString text; // the user's message (Send)
        qint64 targetMessageId = 0; // the message regenerated or continued
        QList<db::Message> history;
    };

    struct Prepared {
        std::optional<LorebookMatchResult> lorebook;
        ContextBuildResult context;
        ChatCompletionRequest request;
    };

    // The lorebook, summary, prompt and request of a generation. `report`, when given, is told
    // why the prompt looks as it does; a dry run stores nothing.
    QCoro::Task<Prepared> prepare(const Generation& generation, const QList<MessageEntity>& history,
        PromptReport* report, bool dryRun);

    // Relays run() and turns an error it raises into the terminal StreamError. For sending,
    // the automatic summary check starts before the terminal event when nothing was raised.
    QCoro::AsyncGenerator<ChatStreamState> guarded(Generation generation);
    // The operation's own first steps, then lorebook, summary, prompt, request and storing.
    QCoro::AsyncGenerator<ChatStreamState> run(Generation generation);
    QCoro::AsyncGenerator<ChatStreamState> streamed(
        Generation generation, ChatCompletionRequest request);
    QCoro::AsyncGenerator<ChatStreamState> nonStreamed(
        Generation generation, ChatCompletionRequest request);
    // Stores the reply as the generation's completion asks, and returns its terminal event; a
    // reply without text or thinking is stored nowhere and ends as a StreamError.
    QCoro::Task<ChatStreamState> complete(
        const Generation& generation, QString content, QString thinking, bool streaming);

    // Empties the chat's summary when it covers the message at `sortOrder`, in one job.
    QCoro::Task<void> invalidateSummary(qint64 chatId, qint64 sortOrder);
    void startAutoSummaryCheck(const ChatPromptInputs& inputs) const;

    std::shared_ptr<OpenAIClient> m_client;
    AppDatabase& m_database;
    MessagesDao& m_messages;
    std::optional<ContextBuilder> m_ownContextBuilder;
    const ContextBuilder& m_contextBuilder;
    LorebookService* m_lorebookService;
    ActiveLorebookEntriesDao* m_activeLorebookEntries;
    std::shared_ptr<SummaryService> m_summaryService;
    ChatSummariesDao* m_summaries;
};
