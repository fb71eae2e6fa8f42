/*
 * Drives one open chat: it watches the chat's stored data, follows the running generation and
 * passes the user's actions on. Setting a chat id or reloading tears down the old watches and
 * builds new ones, and their change signals fill the cached chat, character and summary subtitle.
 * A change of chat, character, persona list or prompt list starts an asynchronous prompt
 * resolution, whose result the generating actions need before they do anything. Replies come
 * through a shared notifier, and when one is stored the streamed text stays up until the message
 * list has read again. Coroutines check after an await that the model still exists before touching
 * it.
 */
#include "app/chat/chatscreenmodel.h"

#include "app/appcontext.h"
#include "app/chat/chatmessagesmodel.h"
#include "app/chat/ghostwritingnotifier.h"
#include "app/settings/settingsnotifier.h"
#include "core/utils/classifyerror.h"
#include "core/utils/errorinfomap.h"
#include "core/utils/logger.h"
#include "data/database/daos/chatsummariesdao.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/personarepository.h"
#include "domain/repositories/systempromptrepository.h"
#include "domain/services/chatcontextresolver.h"
#include "domain/services/contextbuilder.h"
#include "domain/services/lorebookservice.h"

#include <QPointer>
#include <QTimer>

namespace {

const Logger logger("ChatScreenModel");

// How long a stored reply's bubble waits at most for the list to show its row.
constexpr int handoverLimitMs = 2000;

} // namespace

ChatScreenModel::ChatScreenModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    // Ghostwriting depends on the settings and on the resolved prompt, so its notify signal
    // follows both sources. With one of them missing, a binding would keep a stale answer.
    connect(this, &ChatScreenModel::settingsChanged, this,
        &ChatScreenModel::ghostwriteAvailableChanged);
    connect(
        this, &ChatScreenModel::chatChanged, this, &ChatScreenModel::ghostwriteAvailableChanged);
}

ChatScreenModel::~ChatScreenModel()
{
    // The notifier is shared and can outlive this model. QObject's own destructor would cut the
    // connection only after the members are destroyed, so it is cut here, while they still exist.
    if (m_notifier)
        disconnect(m_notifierConnection);
}

void ChatScreenModel::setChatId(qint64 chatId)
{
    // Setting the same id again does not restart the watches. reload() calls start() directly for
    // that reason.
    if (m_chatId == chatId)
        return;
    m_chatId = chatId;
    emit chatIdChanged();
    start();
}

void ChatScreenModel::stopWatching()
{
    // Raises the handover number, so a timer still pending from the previous chat finds itself out
    // of date and does nothing.
    endHandover();
    m_chatWatch.reset();
    m_characterWatch.reset();
    m_summaryWatch.reset();
    m_personasWatch.reset();
    m_promptsWatch.reset();
    m_messages.reset();
    // Dropping our reference need not destroy the notifier, as others may hold it. Still
    // connected, it would go on reporting the old chat's generation here.
    if (m_notifier)
        disconnect(m_notifierConnection);
    m_notifier.reset();
    m_ghostwriter.reset();
    // With no cached chat, the next onChat() sees no previous character and so starts a character
    // watch, even if the character's id is the same as before.
    m_chat.reset();
    m_character.reset();
    m_characterMissing = false;
    m_resolved.reset();
}

void ChatScreenModel::start()
{
    stopWatching();
    setLoading();
    // Without a chat there is nothing to watch. The signals still go out, so that bindings read
    // the cleared values, and the status stays at loading.
    if (!context() || m_chatId <= 0) {
        emit chatChanged();
        emit messagesChanged();
        emit generationChanged();
        return;
    }
    AppContext& context = *this->context();

    m_chatWatch = context.chatRepository().watchChatById(m_chatId);
    connect(m_chatWatch.get(), &LiveQueryBase::changed, this, &ChatScreenModel::onChat);
    connect(m_chatWatch.get(), &LiveQueryBase::failed, this, &ChatScreenModel::updateStatus);

    m_summaryWatch = context.chatSummariesDao().watchSummaryForChat(m_chatId);
    connect(m_summaryWatch.get(), &LiveQueryBase::changed, this,
        [this] { onSummary(m_summaryWatch->value()); });

    // The persona and prompt lists decide which of them the chat resolves to.
    m_personasWatch = context.personaRepository().watchAllPersonas();
    // A new or edited persona can change which one the chat uses. userName() also reads this list
    // while no resolution is in.
    connect(m_personasWatch.get(), &LiveQueryBase::changed, this, [this] { resolveContext(); });
    m_promptsWatch = context.systemPromptRepository().watchAllSystemPrompts();
    connect(m_promptsWatch.get(), &LiveQueryBase::changed, this, [this] { resolveContext(); });

    m_messages = std::make_unique<ChatMessagesModel>(context.database(), m_chatId);
    // updateStatus() reads the list's loading flag, error and row count, and each has its own
    // signal. The handler works out the status from scratch, so their order does not matter.
    for (const auto signal : { &LiveListModelBase::loadingChanged, &LiveListModelBase::errorChanged,
             &LiveListModelBase::countChanged })
        connect(m_messages.get(), signal, this, &ChatScreenModel::updateStatus);
    emit messagesChanged();

    // This connection and the next survive stopWatching(), while start() runs again for another
    // chat or a reload. Without UniqueConnection one change would call the slot once per start. Qt
    // supports that flag for member functions, not for lambdas.
    connect(&context.settingsNotifier(), &SettingsNotifier::changed, this,
        &ChatScreenModel::settingsChanged, Qt::UniqueConnection);
    connect(&context, &AppContext::chatNotifiersReplaced, this, &ChatScreenModel::acquireNotifier,
        Qt::UniqueConnection);
    acquireNotifier();
    emit chatChanged();
    emit settingsChanged();
}

void ChatScreenModel::acquireNotifier()
{
    // The connection to chatNotifiersReplaced outlives a chat, so this can be called after the id
    // was set back to 0.
    if (!context() || m_chatId <= 0)
        return;
    // The old connection goes first; otherwise two notifiers could feed onNotifierState() at once.
    if (m_notifier)
        disconnect(m_notifierConnection);
    m_notifier = context()->chatNotifier(m_chatId);
    m_ghostwriter = context()->ghostwritingNotifier(m_chatId);
    // Taken from the notifier's present state, because a generation may already be running when
    // the screen opens. Its end then counts as a change from generating to idle, while opening an
    // idle chat raises no generationEnded.
    m_wasGenerating = m_notifier->state().isGenerating;
    m_notifierConnection = connect(
        m_notifier.get(), &ChatNotifier::stateChanged, this, &ChatScreenModel::onNotifierState);
    emit generationChanged();
}

// Compares the new state with m_wasGenerating to find the moment a generation ends. That flag is
// updated after the comparisons and before the error is handled, so a state change sent while
// clearing the error does not count as a second end.
void ChatScreenModel::onNotifierState()
{
    const ChatState& state = m_notifier->state();
    // The same text in successive states is raised once. A state without a warning resets
    // m_lastWarning, after which that text can be raised again.
    if (state.warningMessage && state.warningMessage != m_lastWarning)
        emit warningRaised(*state.warningMessage);
    m_lastWarning = state.warningMessage;

    if (state.isGenerating) {
        endHandover();
        // Kept at each streaming step, so that the bubble does not depend on what the idle state
        // still carries. If the last streaming state held "Hello" and the reply was then stored,
        // the handover goes on showing "Hello".
        m_lastStreamed = state.streamingContent;
        m_lastStreamedThinking = state.streamingThinking;
    } else if (m_wasGenerating && state.replyStored) {
        // Needs a stored reply: after a stop or a failure no new row will come to take the
        // bubble's place, so the bubble goes at once.
        beginHandover();
    }
    // Comes after beginHandover(), so a listener asking for streamingShown at this point already
    // gets true for a stored reply.
    if (m_wasGenerating && !state.isGenerating)
        emit generationEnded();
    m_wasGenerating = state.isGenerating;
    emit generationChanged();

    if (state.errorMessage) {
        // The failure itself tells an expired key from a full context window; the message alone
        // is only the kind's name.
        const ErrorInfo info
            = state.error ? classifyError(state.error) : classifyError(*state.errorMessage);
        // Cleared first, so that the same failure twice in a row is shown twice.
        m_notifier->clearError();
        raiseError(info);
    }
}

// Keeps the finished text on screen until the list reports a refresh or the time limit runs out,
// whichever comes first. Both call the same closure, and the later one has no effect.
void ChatScreenModel::beginHandover()
{
    if (!m_messages)
        return;
    m_handingOver = true;
    // The number ties the closure to this handover. If m_handover was 4, this one is 5; the
    // refresh ends it and moves the counter to 6, so the timer, still holding 5, leaves a newer
    // handover alone.
    const int handover = ++m_handover;
    m_messages->expectStreamedReply();
    const auto end = [this, handover] {
        if (handover == m_handover && m_handingOver) {
            endHandover();
            emit generationChanged();
        }
    };
    // Single-shot, since later refreshes have nothing to end. If the timer wins, the connection
    // waits for the next refresh and is then turned away by its old number.
    connect(m_messages.get(), &ChatMessagesModel::refreshed, this, end, Qt::SingleShotConnection);
    // Should the list not read again (a failed read), the bubble still goes.
    QTimer::singleShot(handoverLimitMs, this, end);
}

// Emits nothing itself. Callers follow it with generationChanged, without which the view would not
// learn that the bubble has gone.
void ChatScreenModel::endHandover()
{
    m_handingOver = false;
    ++m_handover;
}

void ChatScreenModel::onChat()
{
    // Read before m_chat is overwritten. An empty optional differs from any id, so the first chat
    // value starts the character watch, while a later change such as a new title leaves the
    // running watch in place.
    const std::optional<qint64> previousCharacter
        = m_chat ? std::optional<qint64>(m_chat->characterId()) : std::nullopt;
    m_chat = m_chatWatch->value();
    if (previousCharacter != m_chat->characterId())
        watchCharacter(m_chat->characterId());
    emit chatChanged();
    updateStatus();
    // Runs after watchCharacter(), which clears m_characterMissing; with the flag still set, the
    // resolution would return at once. It also runs when the character is unchanged, since the
    // chat's persona or prompt may have changed.
    resolveContext();
}

void ChatScreenModel::updateStatus()
{
    // A failure of the chat or of the message list, with nothing of it shown, is the screen's.
    // The rows already shown stay through a failed re-read.
    if (!m_chat && m_chatWatch && m_chatWatch->error()) {
        setFailed(m_chatWatch->error(), m_chatWatch->errorMessage());
        return;
    }
    if (m_messages && !m_messages->error().isEmpty() && m_messages->rowCount() == 0) {
        setFailed(m_messages->errorException(), m_messages->error());
        return;
    }
    // Reached also when the list has an error but still shows rows. If it is not loading, the
    // screen then counts as ready.
    if (!m_chat || !m_messages || m_messages->loading())
        setLoading();
    else
        setReady();
}

void ChatScreenModel::watchCharacter(qint64 characterId)
{
    // Until the new character arrives promptReady is false, so nothing can be generated in the
    // meantime with the previous character's prompt.
    m_character.reset();
    m_characterMissing = false;
    m_characterWatch = context()->characterRepository().watchCharacterById(characterId);
    connect(m_characterWatch.get(), &LiveQueryBase::changed, this, [this] {
        m_character = m_characterWatch->value();
        m_characterMissing = false;
        emit chatChanged();
        // m_resolved holds its own character, which is the one sent with a request. Updating
        // m_character alone would leave an edited card out of the next prompt.
        resolveContext();
    });
    connect(m_characterWatch.get(), &LiveQueryBase::failed, this, [this](const QString&) {
        // A deleted character: the chat stays readable, but nothing can be generated.
        m_character.reset();
        // Keeps resolveContext() from trying again on each persona or prompt change. Should the
        // character become readable again, the changed handler clears the flag.
        m_characterMissing = true;
        m_resolved.reset();
        emit chatChanged();
    });
}

void ChatScreenModel::onSummary(const std::optional<db::ChatSummary>& summary)
{
    QString subtitle;
    // No summary row counts as switched off. An enabled summary with a count of 0 reads as not yet
    // made, and a count of 12 gives "Active — 12 messages summarized".
    if (!summary || !summary->enabled)
        subtitle = QStringLiteral("Off");
    else if (summary->summarizedMessageCount < 1)
        subtitle = QStringLiteral("Enabled — no summary yet");
    else
        subtitle = QStringLiteral("Active — %1 messages summarized")
                       .arg(summary->summarizedMessageCount);
    if (subtitle == m_summarySubtitle)
        return;
    m_summarySubtitle = subtitle;
    emit summaryChanged();
}

// Started without waiting whenever an input changes, so several runs can overlap; the latest one
// decides the result. A failure ends in the log and not on the screen.
QCoro::Task<void> ChatScreenModel::resolveContext()
{
    if (!this->context() || !m_chat || m_characterMissing)
        co_return;
    QPointer<ChatScreenModel> self(this);
    // Numbers the runs. If run 7 is still waiting when run 8 starts, run 7 finds 8 here on its
    // return and drops its result. A switch of chat does not raise the number itself, hence the
    // additional comparison of chat ids.
    const int generation = ++m_resolveGeneration;
    // A local copy, because the second await is started before self is checked and must not reach
    // through a model that may be gone.
    AppContext* context = this->context();
    const qint64 chatId = m_chatId;
    try {
        ResolvedChatContext resolved = co_await context->chatContextResolver().resolveChat(chatId);
        const qint64 budget = co_await context->lorebookService().lorebookBudgetForChat(chatId);
        // A newer resolution (or another chat) has taken over meanwhile.
        if (!self || generation != m_resolveGeneration || chatId != m_chatId)
            co_return;
        // Estimated before the move below, which empties the very fields read here.
        m_staticTokens = ContextBuilder::estimateStaticTokens(*resolved.prompt.cardFormatter,
            resolved.character, budget, resolved.persona, resolved.prompt.postHistory,
            resolved.prompt.preHistory);
        m_resolved = std::move(resolved);
        emit chatChanged();
    } catch (...) {
        // The failure of an outdated run is ignored, as a newer one may have succeeded. For the
        // current run the old prompt is dropped, which turns promptReady off.
        if (self && generation == m_resolveGeneration) {
            logger.warning(QStringLiteral("Failed to resolve the chat's prompt: ")
                + currentExceptionMessage());
            m_resolved.reset();
            emit chatChanged();
        }
    }
}

QString ChatScreenModel::title() const
{
    // The character's current name wins over the chat's title, which serves while the character is
    // loading or when it cannot be read.
    if (m_character)
        return m_character->name();
    return m_chat ? m_chat->title() : QString();
}

QString ChatScreenModel::characterName() const
{
    return m_character ? m_character->name() : QStringLiteral("Assistant");
}

QString ChatScreenModel::userName() const
{
    // A resolved persona comes first. Before any resolution the same choice is made from the
    // loaded list, so the name need not wait for the prompt. A resolution that found no persona
    // goes straight to "You".
    if (m_resolved && m_resolved->persona)
        return m_resolved->persona->name();
    if (!m_resolved && m_chat && m_personasWatch && m_personasWatch->hasValue()) {
        const auto persona = ChatContextResolver::choosePersona(*m_chat, m_personasWatch->value());
        if (persona)
            return persona->name();
    }
    return QStringLiteral("You");
}

QString ChatScreenModel::avatarPath() const
{
    return m_character ? m_character->avatarPath().value_or(QString()) : QString();
}

QObject* ChatScreenModel::messages() const
{
    return m_messages.get();
}

bool ChatScreenModel::isGenerating() const
{
    return m_notifier && m_notifier->state().isGenerating;
}

QString ChatScreenModel::streamingContent() const
{
    // The reply is over, so the saved text is shown in place of the notifier's.
    if (m_handingOver)
        return m_lastStreamed;
    return m_notifier ? m_notifier->state().streamingContent : QString();
}

QString ChatScreenModel::streamingThinking() const
{
    if (m_handingOver)
        return m_lastStreamedThinking;
    return m_notifier ? m_notifier->state().streamingThinking : QString();
}

qint64 ChatScreenModel::continuingMessageId() const
{
    return m_notifier ? m_notifier->state().continuingMessageId.value_or(0) : 0;
}

namespace {

const AppSettingsEntity* loadedSettings(AppContext* context)
{
    return context ? context->settingsNotifier().state().value() : nullptr;
}

} // namespace

bool ChatScreenModel::ghostwriteAvailable() const
{
    const auto* settings = loadedSettings(context());
    return settings && settings->ghostwritingEnabled() && promptReady();
}

std::optional<ChatPromptArguments> ChatScreenModel::promptArguments() const
{
    // The gate for the generating actions: an empty result makes them do nothing. Both parts are
    // needed, because m_resolved can still be there while a new character is loading.
    if (!m_resolved || !m_character)
        return std::nullopt;
    ChatPromptArguments arguments;
    arguments.cardFormatter = m_resolved->prompt.cardFormatter;
    arguments.character = m_resolved->character;
    arguments.persona = m_resolved->persona;
    arguments.postHistory = m_resolved->prompt.postHistory;
    arguments.preHistory = m_resolved->prompt.preHistory;
    return arguments;
}

void ChatScreenModel::send(const QString& text)
{
    runSend(text);
}

// Takes the text by value, since the coroutine goes on after send() has returned and a reference
// could outlast the caller's string. The other coroutines here do the same.
QCoro::Task<void> ChatScreenModel::runSend(QString text)
{
    QPointer<ChatScreenModel> self(this);
    const auto arguments = promptArguments();
    if (!arguments || !m_notifier) {
        emit sendFinished(false);
        co_return;
    }
    // Holds the notifier through the await, even if a change of chat clears m_notifier meanwhile.
    const std::shared_ptr<ChatNotifier> notifier = m_notifier;
    // Stays false when sending throws, so a waiting screen still gets its sendFinished.
    bool accepted = false;
    try {
        accepted = co_await notifier->sendMessage(*arguments, text);
    } catch (...) {
        logger.warning(QStringLiteral("Send failed: ") + currentExceptionMessage());
    }
    if (self)
        emit sendFinished(accepted);
}

void ChatScreenModel::stop()
{
    if (m_notifier)
        m_notifier->cancelGeneration();
}

void ChatScreenModel::regenerate()
{
    const auto arguments = promptArguments();
    if (arguments && m_notifier)
        m_notifier->regenerateLastResponse(*arguments);
}

void ChatScreenModel::continueWriting()
{
    const auto arguments = promptArguments();
    if (arguments && m_notifier)
        m_notifier->continueWriting(*arguments);
}

void ChatScreenModel::retry()
{
    const auto arguments = promptArguments();
    if (arguments && m_notifier)
        m_notifier->generateAfterFork(*arguments);
}

// An exception inside a QCoro task surfaces where the task is awaited. Awaiting it here turns a
// failed edit, switch or deletion into a notice, where a dropped task would lose it.
QCoro::Task<void> ChatScreenModel::report(QCoro::Task<void> operation)
{
    QPointer<ChatScreenModel> self(this);
    try {
        co_await std::move(operation);
    } catch (...) {
        const QString message = currentExceptionMessage();
        logger.warning(message);
        if (self)
            raiseNotice(message, NoticeCenter::Tone::Failure);
    }
}

void ChatScreenModel::editMessage(qint64 messageId, const QString& text)
{
    if (m_notifier)
        report(m_notifier->editMessage(messageId, text));
}

void ChatScreenModel::editAndResend(qint64 messageId, const QString& text)
{
    runEditAndResend(messageId, text);
}

QCoro::Task<void> ChatScreenModel::runEditAndResend(qint64 messageId, QString text)
{
    QPointer<ChatScreenModel> self(this);
    if (!m_notifier)
        co_return;
    const std::shared_ptr<ChatNotifier> notifier = m_notifier;
    try {
        // The cut has to be finished before generating, since the reply answers the history as it
        // stands. If it fails, no reply is requested.
        co_await notifier->editAndCutBack(messageId, text);
    } catch (...) {
        const QString message = currentExceptionMessage();
        if (self)
            raiseNotice(message, NoticeCenter::Tone::Failure);
        co_return;
    }
    if (!self)
        co_return;
    const auto arguments = promptArguments();
    if (arguments)
        notifier->generateAfterFork(*arguments);
}

void ChatScreenModel::switchAlternative(int index, qint64 messageId)
{
    if (m_notifier)
        report(m_notifier->switchAlternative(index, messageId));
}

void ChatScreenModel::deleteMessage(qint64 messageId)
{
    if (m_notifier)
        report(m_notifier->deleteMessage(messageId));
}

void ChatScreenModel::forkConversation(qint64 messageId)
{
    runFork(messageId);
}

QCoro::Task<void> ChatScreenModel::runFork(qint64 messageId)
{
    QPointer<ChatScreenModel> self(this);
    if (!m_notifier)
        co_return;
    const std::shared_ptr<ChatNotifier> notifier = m_notifier;
    const std::optional<qint64> newChat
        = co_await notifier->forkConversation(characterName(), messageId, userName());
    // No id means that no chat was made, and then the screen is not told to open one.
    if (self && newChat)
        emit forked(*newChat);
}

void ChatScreenModel::ghostwrite(const QString& draft)
{
    runGhostwrite(draft);
}

QCoro::Task<void> ChatScreenModel::runGhostwrite(QString draft)
{
    QPointer<ChatScreenModel> self(this);
    if (!m_ghostwriter) {
        emit ghostwriteFinished(QString());
        co_return;
    }
    const std::shared_ptr<GhostwritingNotifier> ghostwriter = m_ghostwriter;
    const GhostwritingResult result = co_await ghostwriter->ghostwrite(draft);
    // Stands before the check on self, so the shared ghostwriter is reset even when the screen has
    // closed during the request.
    ghostwriter->reset();
    if (!self)
        co_return;
    // A reply of nothing but spaces or line breaks counts as no text. Otherwise the text is passed
    // on untrimmed.
    if (result.text && !result.text->trimmed().isEmpty()) {
        emit ghostwriteFinished(*result.text);
        co_return;
    }
    // A request that failed reads as any failed request does (its text is only the kind's
    // name); a refusal before any request is its own sentence. Both are failures.
    if (result.error)
        raiseError(result.error);
    else if (result.errorMessage)
        raiseNotice(*result.errorMessage, NoticeCenter::Tone::Failure);
    // The empty text tells the screen that the request is over, so it can leave its waiting state
    // after a failure too.
    emit ghostwriteFinished(QString());
}

void ChatScreenModel::reload()
{
    start();
}
