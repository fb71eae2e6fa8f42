#pragma once

#include "app/chat/chatnotifier.h"
#include "app/common/screenmodel.h"
#include "data/database/livequery.h"
#include "data/database/tables/chatsummariestable.h"
#include "domain/entities/characterentity.h"
#include "domain/entities/chatentity.h"
#include "domain/entities/systempromptentity.h"
#include "domain/services/resolvedchatcontext.h"

#include <QObject>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppContext;
class ChatMessagesModel;
class GhostwritingNotifier;

// Everything one open chat screen shows and every action it offers. The screen binds to the
// properties and calls the invokables; outcomes that need an answer (a send, a ghostwrite, a
// fork) come back as signals. Generation state is shared with every other view of the chat
// through the chat's notifier.
//
// The screen's status is ready once the chat and the first page of its messages are in; a chat
// or a message list that cannot be read is the error status, with its retry.
class ChatScreenModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(qint64 chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    Q_PROPERTY(QString title READ title NOTIFY chatChanged)
    Q_PROPERTY(QString characterName READ characterName NOTIFY chatChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY chatChanged)
    Q_PROPERTY(QString avatarPath READ avatarPath NOTIFY chatChanged)
    Q_PROPERTY(qint64 characterId READ characterId NOTIFY chatChanged)
    Q_PROPERTY(bool hasCustomPersona READ hasCustomPersona NOTIFY chatChanged)
    Q_PROPERTY(bool hasCustomPrompt READ hasCustomPrompt NOTIFY chatChanged)
    // The character and its resolved prompt are known, so the chat can generate.
    Q_PROPERTY(bool promptReady READ promptReady NOTIFY chatChanged)
    Q_PROPERTY(QString summarySubtitle READ summarySubtitle NOTIFY summaryChanged)

    Q_PROPERTY(QObject* messages READ messages NOTIFY messagesChanged)

    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY generationChanged)
    // The streaming bubble shows: while a reply is written, and once it is stored until its
    // stored row is in the list, so the one takes the other's place without a gap.
    Q_PROPERTY(bool streamingShown READ streamingShown NOTIFY generationChanged)
    Q_PROPERTY(QString streamingContent READ streamingContent NOTIFY generationChanged)
    Q_PROPERTY(QString streamingThinking READ streamingThinking NOTIFY generationChanged)
    Q_PROPERTY(qint64 continuingMessageId READ continuingMessageId NOTIFY generationChanged)

    // Ghostwriting is switched on and the chat can generate. (The settings themselves are
    // App.settings.) It changes with either: the prompt usually resolves after the settings
    // are in.
    Q_PROPERTY(bool ghostwriteAvailable READ ghostwriteAvailable NOTIFY ghostwriteAvailableChanged)
    // The fixed part of the prompt, for the context bar (0 until the prompt is known).
    Q_PROPERTY(qint64 staticTokens READ staticTokens NOTIFY chatChanged)

public:
    explicit ChatScreenModel(AppContext* context, QObject* parent = nullptr);
    ~ChatScreenModel() override;

    qint64 chatId() const { return m_chatId; }
    void setChatId(qint64 chatId);

    QString title() const;
    QString characterName() const;
    QString userName() const;
    QString avatarPath() const;
    qint64 characterId() const { return m_chat ? m_chat->characterId() : 0; }
    bool hasCustomPersona() const { return m_chat && m_chat->personaId().has_value(); }
    bool hasCustomPrompt() const { return m_chat && m_chat->systemPromptId().has_value(); }
    bool promptReady() const { return m_resolved.has_value() && m_character.has_value(); }
    QString summarySubtitle() const { return m_summarySubtitle; }
    QObject* messages() const;

    bool isGenerating() const;
    bool streamingShown() const { return isGenerating() || m_handingOver; }
    QString streamingContent() const;
    QString streamingThinking() const;
    qint64 continuingMessageId() const;

    bool ghostwriteAvailable() const;
    qint64 staticTokens() const { return m_staticTokens; }

    // Each answers through sendFinished.
    Q_INVOKABLE void send(const QString& text);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void regenerate();
    Q_INVOKABLE void continueWriting();
    // Answers the history as it stands (the retry below the list).
    Q_INVOKABLE void retry();
    Q_INVOKABLE void editMessage(qint64 messageId, const QString& text);
    Q_INVOKABLE void editAndResend(qint64 messageId, const QString& text);
    Q_INVOKABLE void switchAlternative(int index, qint64 messageId);
    Q_INVOKABLE void deleteMessage(qint64 messageId);
    // Answers through forked.
    Q_INVOKABLE void forkConversation(qint64 messageId);
    // Answers through ghostwriteFinished (a text), or errorRaised / notice (a failure).
    Q_INVOKABLE void ghostwrite(const QString& draft);
    void reload() override;

signals:
    void chatIdChanged();
    void chatChanged();
    void summaryChanged();
    void messagesChanged();
    void generationChanged();
    void settingsChanged();
    void ghostwriteAvailableChanged();

    void sendFinished(bool accepted);
    void ghostwriteFinished(const QString& text);
    // A new chat was forked off this one.
    void forked(qint64 chatId);
    // A generation has just ended (its reply is stored, or nothing is).
    void generationEnded();
    // A context warning, shown once per distinct text.
    void warningRaised(const QString& text);

private:
    void start();
    void stopWatching();
    void acquireNotifier();
    void onNotifierState();
    void beginHandover();
    void endHandover();
    void onChat();
    void updateStatus();
    void watchCharacter(qint64 characterId);
    void onSummary(const std::optional<db::ChatSummary>& summary);
    QCoro::Task<void> resolveContext();
    std::optional<ChatPromptArguments> promptArguments() const;
    // Runs a pass-through operation and reports a failure as a notice.
    QCoro::Task<void> report(QCoro::Task<void> operation);

    QCoro::Task<void> runSend(QString text);
    QCoro::Task<void> runEditAndResend(qint64 messageId, QString text);
    QCoro::Task<void> runFork(qint64 messageId);
    QCoro::Task<void> runGhostwrite(QString draft);

    qint64 m_chatId = 0;

    Watch<ChatEntity> m_chatWatch;
    Watch<CharacterEntity> m_characterWatch;
    Watch<std::optional<db::ChatSummary>> m_summaryWatch;
    Watch<QList<PersonaEntity>> m_personasWatch;
    Watch<QList<SystemPromptEntity>> m_promptsWatch;
    std::optional<ChatEntity> m_chat;
    std::optional<CharacterEntity> m_character;
    bool m_characterMissing = false;
    std::optional<ResolvedChatContext> m_resolved;
    qint64 m_staticTokens = 0;
    QString m_summarySubtitle = QStringLiteral("Off");
    int m_resolveGeneration = 0;

    std::unique_ptr<ChatMessagesModel> m_messages;
    std::shared_ptr<ChatNotifier> m_notifier;
    std::shared_ptr<GhostwritingNotifier> m_ghostwriter;
    QMetaObject::Connection m_notifierConnection;
    bool m_wasGenerating = false;
    // The last text streamed, kept on screen from the end of a stored reply until its row is in.
    QString m_lastStreamed;
    QString m_lastStreamedThinking;
    bool m_handingOver = false;
    int m_handover = 0;
    std::optional<QString> m_lastWarning;
};
