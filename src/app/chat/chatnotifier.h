#pragma once

#include "app/chat/chatstate.h"
#include "domain/entities/characterentity.h"
#include "domain/entities/personaentity.h"
#include "domain/services/cardformatter.h"
#include "domain/services/chatpromptinputs.h"
#include "domain/services/chatstreamstate.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class CancelToken;
class ChatService;
class MessagesDao;
class SettingsNotifier;

// The prompt half of every generation call: what the chat's resolved prompt and persona give.
struct ChatPromptArguments {
    const CardFormatter* cardFormatter = nullptr; // the plain formatter when null
    CharacterEntity character;
    std::optional<PersonaEntity> persona;
    QString postHistory;
    QString preHistory;
};

// Owns one chat's generation: runs the chat service's event streams to their end, turns them
// into ChatState, holds the cancel token of the running generation and refuses a second start
// while one runs. Shared by every view of the chat (see ChatNotifierRegistry); destroying it
// cancels a running generation and ignores whatever still arrives.
class ChatNotifier : public QObject {
    Q_OBJECT

public:
    ChatNotifier(std::shared_ptr<ChatService> service, qint64 chatId, SettingsNotifier& settings,
        MessagesDao& messages, QObject* parent = nullptr);
    ~ChatNotifier() override;

    qint64 chatId() const { return m_chatId; }
    // The last request this chat sent, kept in memory for the prompt inspector.
    const std::optional<InspectedRequest>& lastSentRequest() const { return *m_lastSent; }
    const ChatState& state() const { return m_state; }

    // True once the user's message is stored; the reply goes on streaming afterwards.
    QCoro::Task<bool> sendMessage(ChatPromptArguments arguments, QString text);
    // Each completes when its generation has ended.
    QCoro::Task<void> regenerateLastResponse(ChatPromptArguments arguments);
    QCoro::Task<void> continueWriting(ChatPromptArguments arguments);
    QCoro::Task<void> generateAfterFork(ChatPromptArguments arguments);
    void cancelGeneration();

    // Straight through to the chat service; failures reach the caller.
    QCoro::Task<void> editMessage(qint64 messageId, QString text);
    QCoro::Task<void> editAndCutBack(qint64 messageId, QString text);
    QCoro::Task<void> switchAlternative(qint64 alternativeIndex, qint64 messageId);
    QCoro::Task<void> deleteMessage(qint64 messageId);
    // The new chat's id, or none (the error is then in the state).
    QCoro::Task<std::optional<qint64>> forkConversation(
        QString characterName, qint64 messageId, QString userName);
    void clearError();

signals:
    void stateChanged();

private:
    enum class Operation { Send, Generate, Regenerate, Continue };
    struct SendOutcome;

    // Sets up a new generation (token, state) and checks the settings; none when refused, with
    // the refusal in the state.
    std::optional<ChatPromptInputs> begin(
        const ChatPromptArguments& arguments, std::optional<qint64> continuingMessageId);
    // Pulls one generation to its end. Static, with a guarded pointer: the generation outlives
    // a disposed notifier and must then touch nothing of it.
    static QCoro::Task<void> pump(QPointer<ChatNotifier> self, std::shared_ptr<ChatService> service,
        std::shared_ptr<CancelToken> token, Operation operation, ChatPromptInputs inputs,
        QString text, qint64 messageId, std::shared_ptr<SendOutcome> outcome);
    // Whether events of the generation behind `token` still belong in the state.
    bool owns(const std::shared_ptr<CancelToken>& token) const;
    void apply(const ChatStreamState& event);
    void setState(ChatState state);

    std::shared_ptr<ChatService> m_service;
    qint64 m_chatId;
    std::shared_ptr<std::optional<InspectedRequest>> m_lastSent
        = std::make_shared<std::optional<InspectedRequest>>();
    SettingsNotifier& m_settings;
    MessagesDao& m_messages;
    std::shared_ptr<CancelToken> m_cancelToken;
    ChatState m_state;
    bool m_disposed = false;
};
