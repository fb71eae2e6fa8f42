#pragma once

#include "../../domain/enginefixture.h"
#include "app/chat/chatnotifier.h"
#include "app/settings/settingsnotifier.h"
#include "domain/services/tokencounter.h"
#include "loopbackserver.h"
#include "memorysecurestorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTest>

// The app's service graph over a real database, a loopback endpoint the settings point at, and
// a chat with the character Aria.
class ChatFixture {
public:
    ChatFixture()
        : store(platform())
    {
        characterId = store.addCharacter(CharacterEntity({ .name = QStringLiteral("Aria") }));
        chatId = store.addChat(characterId);
        SettingsNotifier& notifier = settings();
        if (!QTest::qWaitFor([&notifier] { return !notifier.state().isLoading(); }))
            qFatal("The settings did not load");
        BlockingWait::wait(notifier.setApiBaseUrl(server.baseUrl()));
        BlockingWait::wait(notifier.setApiModel(QStringLiteral("m-1")));
    }

    SettingsNotifier& settings() { return store.app().settingsNotifier(); }

    ChatPromptArguments arguments() const
    {
        return { .character
            = CharacterEntity({ .id = characterId, .name = QStringLiteral("Aria") }),
            .preHistory = QStringLiteral("You are {{char}}.") };
    }

    // Appends messages as the app stores them: with token counts, and an assistant message with
    // its first alternative.
    void addLines(const QList<EngineStore::Line>& lines)
    {
        const qint64 id = chatId;
        store.run([id, lines](Connection& c) {
            for (const EngineStore::Line& line : lines) {
                auto row = db::MessagesCompanion::insert(
                    id, line.first, line.second, MessagesDao::getNextSortOrder(c, id));
                const qint64 tokens = TokenCounter::countTokens(line.second);
                row.tokenCount = tokens;
                if (line.first == QLatin1String("assistant"))
                    MessagesDao::insertAssistantMessageWithInitialAlternative(
                        c, row, line.second, tokens, std::nullopt);
                else
                    MessagesDao::insertMessage(c, row);
            }
        });
    }

    // The chat's messages as "role: content".
    QStringList rows()
    {
        QStringList lines;
        for (const MessageEntity& message : store.history(chatId))
            lines << message.role() + QStringLiteral(": ") + message.content();
        return lines;
    }

    // The messages of the request the server received at `index`, as "role: content".
    QStringList sentMessages(int index = 0) const
    {
        QStringList lines;
        const QJsonArray messages
            = server.requests().at(index).json().value(QStringLiteral("messages")).toArray();
        for (const QJsonValue& message : messages) {
            lines << message[QStringLiteral("role")].toString() + QStringLiteral(": ")
                    + message[QStringLiteral("content")].toString();
        }
        return lines;
    }

    static AppContext::Platform platform()
    {
        AppContext::Platform platform;
        platform.secureStorage = std::make_unique<MemorySecureStorage>();
        return platform;
    }

    LoopbackServer server;
    EngineStore store;
    qint64 characterId = 0;
    qint64 chatId = 0;
};

// A server-sent event with one content delta.
inline QByteArray contentEvent(const QString& content)
{
    const QJsonObject chunk { { "id", "c" }, { "object", "chat.completion.chunk" },
        { "created", 1 }, { "model", "m" },
        { "choices",
            QJsonArray { QJsonObject {
                { "index", 0 }, { "delta", QJsonObject { { "content", content } } } } } } };
    return "data: " + QJsonDocument(chunk).toJson(QJsonDocument::Compact) + "\n\n";
}

// A streamed reply in pieces, each after `delayMs`, ending properly.
inline LoopbackResponse streamedReply(const QStringList& pieces, int delayMs = 0)
{
    QList<QByteArray> events;
    for (const QString& piece : pieces)
        events << contentEvent(piece);
    events << QByteArray("data: [DONE]\n\n");
    return LoopbackResponse::events(events, delayMs);
}

// A reply that sends `piece` and then nothing more, keeping the connection open.
inline LoopbackResponse stalledReply(const QString& piece)
{
    LoopbackResponse response = LoopbackResponse::events({ contentEvent(piece) });
    response.ending = LoopbackResponse::Ending::Stall;
    return response;
}
