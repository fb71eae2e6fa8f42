/*
 * Sets up generation tests on a real store and a local HTTP server, and turns what happens into
 * plain strings that can be compared. Canned answers are built from deltaEvent, doneEvent and
 * completionBody and queued on the server; a test then calls the service with inputs() and hands
 * the generator to drain, which records one line per event. Afterwards rows, alternatives, summary
 * and sentMessages read back what was stored and requested. The services and these checks share
 * one EngineStore, and helpers with an optional chat fall back to the fixture's own.
 */
#pragma once

#include "core/utils/blockingwait.h"
#include "data/api/canceltoken.h"
#include "data/api/openaiclient.h"
#include "domain/services/chatservice.h"
#include "domain/services/summaryservice.h"
#include "domain/services/tokencounter.h"
#include "enginefixture.h"
#include "loopbackserver.h"
#include "memorysecurestorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <qcoro/qcoroasyncgenerator.h>

#include <functional>
#include <memory>

// One event in a line that tests compare.
inline QString describeEvent(const ChatStreamState& state)
{
    using namespace ChatStream;
    if (std::holds_alternative<UserMessageSaved>(state))
        return QStringLiteral("saved");
    // Only the number of matched entries is kept, so a turn in a chat without lorebooks reads
    // "lorebook 0".
    if (const auto* matched = std::get_if<LorebookMatched>(&state))
        return QStringLiteral("lorebook %1").arg(matched->result.matchedEntries.size());
    if (const auto* warning = std::get_if<StreamWarning>(&state))
        return QStringLiteral("warning ") + warning->message;
    // The bar is written even when both parts are empty: "gen |" before any text, "gen |plan" for
    // thinking alone, "gen Hello|" for text alone.
    if (const auto* generating = std::get_if<Generating>(&state))
        return QStringLiteral("gen ") + generating->content + QLatin1Char('|')
            + generating->thinking;
    if (std::holds_alternative<StreamDone>(state))
        return QStringLiteral("done");
    if (std::holds_alternative<AlternativeSaved>(state))
        return QStringLiteral("alternative");
    if (std::holds_alternative<StreamCancelled>(state))
        return QStringLiteral("cancelled");
    // StreamError is the state left over from the tests above. std::get throws
    // std::bad_variant_access for any other, so a new state needs its own branch before this line.
    return QStringLiteral("error ") + std::get<StreamError>(state).message;
}

// Everything a generation emitted, and the error object its StreamError carried.
struct StreamOutcome {
    QStringList events;
    std::exception_ptr error;
};

// Pulls a generation to its end; `onEvent` sees each event as it arrives.
inline QCoro::Task<StreamOutcome> drain(QCoro::AsyncGenerator<ChatStreamState> events,
    std::function<void(const ChatStreamState&)> onEvent = {})
{
    StreamOutcome outcome;
    // begin() runs the generator up to its first event and ++event up to the next, so nothing is
    // produced ahead of this loop.
    auto event = co_await events.begin();
    while (event != events.end()) {
        outcome.events << describeEvent(*event);
        // The iterator refers to the generator's current event, so the error is copied out before
        // the next pull.
        if (const auto* failed = std::get_if<ChatStream::StreamError>(&*event))
            outcome.error = failed->error;
        // Runs before the next pull, so a token cancelled in here is already cancelled when the
        // generator resumes.
        if (onEvent)
            onEvent(*event);
        co_await ++event;
    }
    co_return outcome;
}

// A server-sent event with one delta; absent parts are left out of the delta.
inline QByteArray deltaEvent(
    const std::optional<QString>& content, const std::optional<QString>& reasoning = {})
{
    QJsonObject delta;
    // An empty QString still writes "content":"", while std::nullopt leaves the key out; the
    // empty-reply tests need both forms.
    if (content)
        delta.insert(QStringLiteral("content"), *content);
    if (reasoning)
        delta.insert(QStringLiteral("reasoning_content"), *reasoning);
    const QJsonObject chunk { { "id", "c" }, { "object", "chat.completion.chunk" },
        { "created", 1 }, { "model", "m" },
        { "choices", QJsonArray { QJsonObject { { "index", 0 }, { "delta", delta } } } } };
    // The blank line ends a server-sent event; without it a reader would keep collecting lines for
    // the same event.
    return "data: " + QJsonDocument(chunk).toJson(QJsonDocument::Compact) + "\n\n";
}

inline const QByteArray doneEvent = "data: [DONE]\n\n";

// A complete (non-streamed) answer.
inline QByteArray completionBody(
    const QString& content, const std::optional<QString>& reasoning = std::nullopt)
{
    QJsonObject message { { "role", "assistant" }, { "content", content } };
    // The reasoning field sits beside the content, so one body can carry both this field and think
    // tags.
    if (reasoning)
        message.insert(QStringLiteral("reasoning_content"), *reasoning);
    const QJsonObject body { { "id", "r" }, { "object", "chat.completion" }, { "created", 1 },
        { "model", "m" },
        { "choices",
            QJsonArray { QJsonObject {
                { "index", 0 }, { "message", message }, { "finish_reason", "stop" } } } } };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// A real database and a real HTTP server on 127.0.0.1, a chat with the character Aria, and the
// generation services over them.
class GenerationFixture {
public:
    GenerationFixture()
        : client(std::make_shared<OpenAIClient>(
            ApiClientConfig { .baseUrl = server.baseUrl(), .secureStorage = &keys }))
        , summaryService(std::make_shared<SummaryService>(
              client, store.database(), store.app().messagesDao(), store.app().chatSummariesDao()))
        , service(ChatService::Dependencies {
              .client = client,
              .database = &store.database(),
              .messages = &store.app().messagesDao(),
              .lorebookService = &store.app().lorebookService(),
              .activeLorebookEntries = &store.app().activeLorebookEntriesDao(),
              .summaryService = summaryService,
              .summaries = &store.app().chatSummariesDao(),
          })
    {
        // The chat belongs to the character, so the character is added first and its id passed on.
        characterId = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Aria") }));
        chatId = store.addChat(characterId);
    }

    // The client is shared with both services, so it is disposed of here, while the server and the
    // store still exist, and not left to the last owner.
    ~GenerationFixture() { client->dispose(); }

    // A test that aims at another chat overwrites chatId in the returned value.
    ChatPromptInputs inputs(const AppSettingsEntity& settings = defaultSettings()) const
    {
        return { .character
            = CharacterEntity({ .id = characterId, .name = QStringLiteral("Aria") }),
            .chatId = chatId,
            .preHistory = QStringLiteral("You are {{char}}."),
            .settings = settings };
    }

    static AppSettingsEntity defaultSettings()
    {
        return AppSettingsEntity({ .apiModel = QStringLiteral("m-1") });
    }

    // Appends messages as the app stores them: with their token counts, and an assistant message
    // with its first alternative.
    void addLines(const QList<EngineStore::Line>& lines, std::optional<qint64> chat = std::nullopt)
    {
        const qint64 id = chat.value_or(chatId);
        store.run([id, lines](Connection& c) {
            for (const EngineStore::Line& line : lines) {
                // The next sort order is asked for after the previous insert, so each line lands
                // behind the one before it. Asked once before the loop, it would give them all the
                // same place.
                auto row = db::MessagesCompanion::insert(
                    id, line.first, line.second, MessagesDao::getNextSortOrder(c, id));
                const qint64 tokens = TokenCounter::countTokens(line.second);
                row.tokenCount = tokens;
                if (line.first == QLatin1String("assistant")) {
                    MessagesDao::insertAssistantMessageWithInitialAlternative(
                        c, row, line.second, tokens, std::nullopt);
                } else {
                    MessagesDao::insertMessage(c, row);
                }
            }
        });
    }

    // The chat's messages as "role: content | thinking" (no "|" without thinking).
    QStringList rows(std::optional<qint64> chat = std::nullopt)
    {
        QStringList lines;
        for (const MessageEntity& message : store.history(chat.value_or(chatId))) {
            QString line = message.role() + QStringLiteral(": ") + message.content();
            // Thinking that is present but empty still adds " | ", which sets it apart from absent
            // thinking.
            if (message.thinkingContent())
                line += QStringLiteral(" | ") + *message.thinkingContent();
            lines << line;
        }
        return lines;
    }

    // Each alternative of a message as "index: content", the active one marked with "*".
    QStringList alternatives(qint64 messageId)
    {
        QStringList lines;
        // The active index lives on the message and not on its alternatives, so the message is
        // read first. With index 1 active the lines read "0: Old" and "1*: New".
        const db::Message message = store.run(
            [messageId](Connection& c) { return MessagesDao::getMessageById(c, messageId); });
        const auto rows = store.run([messageId](Connection& c) {
            return MessagesDao::getAlternativesForMessage(c, messageId);
        });
        for (const db::MessageAlternative& row : rows) {
            lines << QString::number(row.alternativeIndex)
                    + (row.alternativeIndex == message.activeAlternativeIndex ? "*" : "")
                    + QStringLiteral(": ") + row.content;
        }
        return lines;
    }

    // The index counts from zero in history order and must be in range, as QList::at requires.
    // After a deletion the same index can name another message.
    qint64 messageId(int index) { return store.history(chatId).at(index).id(); }

    // Empty when the chat has no summary row; callers that dereference the result rely on there
    // being one.
    std::optional<db::ChatSummary> summary(std::optional<qint64> chat = std::nullopt)
    {
        const qint64 id = chat.value_or(chatId);
        return store.run(
            [id](Connection& c) { return ChatSummariesDao::getSummaryForChat(c, id); });
    }

    // The messages of the request the server received at `index`, as "role: content".
    QStringList sentMessages(int index = 0) const
    {
        QStringList lines;
        // The request must have arrived already. For one sent in the background, wait for its
        // visible result first.
        const QJsonArray messages
            = server.requests().at(index).json().value(QStringLiteral("messages")).toArray();
        for (const QJsonValue& message : messages) {
            lines << message[QStringLiteral("role")].toString() + QStringLiteral(": ")
                    + message[QStringLiteral("content")].toString();
        }
        return lines;
    }

    // Members are built in this order, whatever the constructor's list says: the client needs the
    // server's address and the keys, the summary service needs the client and the store, and the
    // chat service needs them all. Destruction runs the other way round.
    EngineStore store;
    LoopbackServer server;
    MemorySecureStorage keys;
    std::shared_ptr<OpenAIClient> client;
    std::shared_ptr<SummaryService> summaryService;
    ChatService service;
    qint64 characterId = 0;
    qint64 chatId = 0;
};
