/*
 * Runs the generations of one chat and folds their events into a single ChatState that is replaced
 * whole on each change. A start method refuses while one is running, begin() installs a fresh
 * cancel token and builds the inputs, and pump() pulls the service's stream and hands the events
 * to apply(). The token doubles as the generation's identity: owns() compares it before anything
 * is written, so a superseded stream can finish without disturbing its successor. Coroutines here
 * may outlive the notifier, so after a suspension they check a guarded pointer before touching it.
 */
#include "app/chat/chatnotifier.h"

#include "app/settings/settingsnotifier.h"
#include "core/errors/errordescription.h"
#include "core/utils/logger.h"
#include "data/api/canceltoken.h"
#include "data/database/daos/messagesdao.h"
#include "domain/services/chatservice.h"

#include <coroutine>
#include <utility>

namespace {

const Logger logger("ChatNotifier");

const QString settingsNotLoaded = QStringLiteral("Settings not loaded. Please try again.");
const QString noEndpoint = QStringLiteral(
    "No API endpoint configured. Please set a Base URL in Settings > API Settings.");
const QString nothingToContinue = QStringLiteral("No assistant message to continue.");
const QString assistantRole = QStringLiteral("assistant");

// Idle, nothing streamed, no error or warning; the lorebook activation of the last turn stays
// so the screen can still list the active entries.
ChatState idleAfter(const ChatState& previous)
{
    ChatState next;
    next.lastLorebookResult = previous.lastLorebookResult;
    return next;
}

} // namespace

// How a send ended for its caller: known once the user's message is stored or the generation
// failed first. The caller awaits it while the generation goes on in the pump.
struct ChatNotifier::SendOutcome {
    // Empty until the first settle(); a set value is final.
    std::optional<bool> accepted;
    std::coroutine_handle<> waiter;

    // The first answer wins. If UserMessageSaved settles true and a StreamError follows, the later
    // settle(false) returns early and the sender still gets true.
    void settle(bool value)
    {
        if (accepted)
            return;
        accepted = value;
        // The waiter is cleared before it is resumed, because resume() runs the sender's
        // continuation right here, inside settle().
        if (auto handle = std::exchange(waiter, nullptr))
            handle.resume();
    }

    // Shares ownership of the outcome, so it stays valid whichever of pump and sender finishes
    // first. When pump() has settled before the sender awaits, await_ready() skips the suspension;
    // otherwise nobody would be left to resume it. There is room for one waiter only.
    struct Awaiter {
        std::shared_ptr<SendOutcome> outcome;
        bool await_ready() const noexcept { return outcome->accepted.has_value(); }
        void await_suspend(std::coroutine_handle<> handle) noexcept { outcome->waiter = handle; }
        bool await_resume() const noexcept { return *outcome->accepted; }
    };
};

ChatNotifier::ChatNotifier(std::shared_ptr<ChatService> service, qint64 chatId,
    SettingsNotifier& settings, MessagesDao& messages, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_chatId(chatId)
    , m_settings(settings)
    , m_messages(messages)
{
}

ChatNotifier::~ChatNotifier()
{
    // Cancelling may wind the generation down right here; the flag keeps it off this object.
    m_disposed = true;
    if (m_cancelToken)
        m_cancelToken->cancel(QStringLiteral("Notifier disposed"));
}

void ChatNotifier::setState(ChatState state)
{
    // Stored before the signal, so directly connected slots already read the new state.
    m_state = std::move(state);
    emit stateChanged();
}

std::optional<ChatPromptInputs> ChatNotifier::begin(
    const ChatPromptArguments& arguments, std::optional<qint64> continuingMessageId)
{
    // From here on owns() is false for an earlier generation that is still winding down.
    m_cancelToken = std::make_shared<CancelToken>();
    ChatState generating;
    generating.isGenerating = true;
    generating.continuingMessageId = continuingMessageId;
    setState(std::move(generating));

    // Null while the settings are not loaded, so the null test below has to come before the base
    // URL is read.
    const AppSettingsEntity* settings = m_settings.state().value();
    const QString refusal = !settings      ? settingsNotLoaded
        : settings->apiBaseUrl().isEmpty() ? noEndpoint
                                           : QString();
    if (!refusal.isEmpty()) {
        // Undoes the start: with no token there is nothing to cancel, and the error state replaces
        // the generating one set above. Observers see both changes.
        m_cancelToken.reset();
        setState(ChatState().copyWith(refusal));
        return std::nullopt;
    }

    ChatPromptInputs inputs;
    if (arguments.cardFormatter)
        inputs.cardFormatter = arguments.cardFormatter;
    inputs.character = arguments.character;
    inputs.chatId = m_chatId;
    inputs.persona = arguments.persona;
    inputs.postHistory = arguments.postHistory;
    inputs.preHistory = arguments.preHistory;
    inputs.settings = *settings;
    // Hands over the shared slot that lastSentRequest() reads; this class never writes to it
    // itself.
    inputs.lastSent = m_lastSent;
    return inputs;
}

// Compares identity, not whether the token was cancelled: a cancelled generation keeps the state
// until it ends, so its last events still count.
bool ChatNotifier::owns(const std::shared_ptr<CancelToken>& token) const
{
    // A generation that has delivered its terminal event may still be winding down when the next
    // one starts; from then on the state belongs to the new one.
    return !m_disposed && m_cancelToken == token;
}

void ChatNotifier::apply(const ChatStreamState& event)
{
    using namespace ChatStream;
    if (const auto* matched = std::get_if<LorebookMatched>(&event)) {
        setState(m_state.copyWith(std::nullopt, std::nullopt, matched->result));
    } else if (const auto* warning = std::get_if<StreamWarning>(&event)) {
        setState(m_state.copyWith(std::nullopt, warning->message));
    } else if (const auto* generating = std::get_if<Generating>(&event)) {
        ChatState next = m_state.copyWith(std::nullopt, std::nullopt, std::nullopt, true);
        next.isGenerating = true;
        // Assigned, not appended, so each event must carry the whole text so far.
        next.streamingContent = generating->content;
        next.streamingThinking = generating->thinking;
        setState(std::move(next));
    } else if (const auto* failed = std::get_if<StreamError>(&event)) {
        // Partial text is dropped and the error takes its place. Tested before isTerminal(), so
        // the message is kept even if that also covers errors.
        ChatState next = idleAfter(m_state);
        next.errorMessage = failed->message;
        next.error = failed->error;
        setState(std::move(next));
    } else if (isTerminal(event)) {
        ChatState next = idleAfter(m_state);
        // Only these two endings mark a stored reply; other terminal events leave the flag at its
        // default.
        next.replyStored = std::holds_alternative<StreamDone>(event)
            || std::holds_alternative<AlternativeSaved>(event);
        setState(std::move(next));
    }
    // UserMessageSaved leaves the state as it is; it only answers the sender.
}

// Parameters are taken by value so that the coroutine frame keeps service, token and inputs alive
// after the starter has returned or been destroyed.
QCoro::Task<void> ChatNotifier::pump(QPointer<ChatNotifier> self,
    std::shared_ptr<ChatService> service, std::shared_ptr<CancelToken> token, Operation operation,
    ChatPromptInputs inputs, QString text, qint64 messageId, std::shared_ptr<SendOutcome> outcome)
{
    // Evaluated anew at each use, since the notifier can vanish or start another generation during
    // any suspension.
    const auto owning = [&self, &token] { return self && self->owns(token); };
    try {
        // The text matters only for Send and the message id only for Continue; the other starters
        // pass an empty string and 0.
        QCoro::AsyncGenerator<ChatStreamState> events = operation == Operation::Send
            ? service->sendMessage(token, std::move(inputs), std::move(text))
            : operation == Operation::Regenerate ? service->regenerate(token, std::move(inputs))
            : operation == Operation::Continue
            ? service->continueWriting(token, std::move(inputs), messageId)
            : service->generateResponse(token, std::move(inputs));
        auto event = co_await events.begin();
        // Keeps pulling after ownership is lost; only apply() is skipped, so the service's stream
        // still runs to its end.
        while (event != events.end()) {
            if (owning())
                self->apply(*event);
            // Comes after apply(), so a sender resumed with false already finds the error in the
            // state.
            if (outcome) {
                if (std::holds_alternative<ChatStream::UserMessageSaved>(*event))
                    outcome->settle(true);
                else if (std::holds_alternative<ChatStream::StreamError>(*event))
                    outcome->settle(false);
            }
            co_await ++event;
        }
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        logger.error(QStringLiteral("Generation stream failed"), ErrorDescription::describe(error));
        if (owning()) {
            ChatState next = idleAfter(self->m_state);
            next.errorMessage = ErrorDescription::describe(error);
            next.error = error;
            self->setState(std::move(next));
        }
    }
    // Covers streams that threw or ended without either event, which would otherwise leave the
    // sender suspended for good.
    if (outcome)
        outcome->settle(false);
    // Tested after settle(), because the resumed sender may already have started another
    // generation whose token must not be reset below.
    if (!owning())
        co_return;
    self->m_cancelToken.reset();
    // A stream that ended without its terminal event leaves nothing half-done on screen.
    if (self->m_state.isGenerating)
        self->setState(ChatState());
}

QCoro::Task<bool> ChatNotifier::sendMessage(ChatPromptArguments arguments, QString text)
{
    // No suspension lies between this test and begin(), which sets isGenerating, so two calls
    // cannot both pass.
    if (m_state.isGenerating)
        co_return false;
    std::optional<ChatPromptInputs> inputs = begin(arguments, std::nullopt);
    if (!inputs)
        co_return false;
    auto outcome = std::make_shared<SendOutcome>();
    // Not awaited: the reply streams on after the caller has its answer.
    pump(QPointer(this), m_service, m_cancelToken, Operation::Send, std::move(*inputs),
        std::move(text), 0, outcome);
    // Uses only the shared outcome, so the answer arrives even if the notifier is destroyed
    // meanwhile.
    SendOutcome::Awaiter accepted { outcome };
    co_return co_await accepted;
}

QCoro::Task<void> ChatNotifier::regenerateLastResponse(ChatPromptArguments arguments)
{
    if (m_state.isGenerating)
        co_return;
    std::optional<ChatPromptInputs> inputs = begin(arguments, std::nullopt);
    if (!inputs)
        co_return;
    QCoro::Task<void> run = pump(QPointer(this), m_service, m_cancelToken, Operation::Regenerate,
        std::move(*inputs), QString(), 0, nullptr);
    // No member is used after this await, so the notifier may go away while the generation winds
    // down.
    co_await run;
}

QCoro::Task<void> ChatNotifier::generateAfterFork(ChatPromptArguments arguments)
{
    if (m_state.isGenerating)
        co_return;
    std::optional<ChatPromptInputs> inputs = begin(arguments, std::nullopt);
    if (!inputs)
        co_return;
    QCoro::Task<void> run = pump(QPointer(this), m_service, m_cancelToken, Operation::Generate,
        std::move(*inputs), QString(), 0, nullptr);
    co_await run;
}

QCoro::Task<void> ChatNotifier::continueWriting(ChatPromptArguments arguments)
{
    if (m_state.isGenerating)
        co_return;
    QPointer<ChatNotifier> self(this);
    // begin() has not run yet, so a failing read reaches the caller with the state unchanged.
    const QList<db::Message> messages = co_await m_messages.getMessagesForChat(m_chatId);
    // The read gave a second tap time to start its own continuation, or the screen to go away.
    if (!self || m_disposed || m_state.isGenerating)
        co_return;
    const db::Message* target = nullptr;
    // Searches from the back for the last assistant message in list order: with user 1, assistant
    // 2, user 3 it picks 2.
    for (auto it = messages.crbegin(); it != messages.crend() && !target; ++it) {
        if (it->role == assistantRole)
            target = &*it;
    }
    if (!target) {
        setState(m_state.copyWith(nothingToContinue));
        co_return;
    }
    // The id goes both into the state, as the message being continued, and to the service.
    const qint64 messageId = target->id;
    std::optional<ChatPromptInputs> inputs = begin(arguments, messageId);
    if (!inputs)
        co_return;
    QCoro::Task<void> run = pump(self, m_service, m_cancelToken, Operation::Continue,
        std::move(*inputs), QString(), messageId, nullptr);
    co_await run;
}

// Only signals the token. State and token stay until pump() sees the stream end, and without a
// running generation this does nothing.
void ChatNotifier::cancelGeneration()
{
    if (m_cancelToken)
        m_cancelToken->cancel(QStringLiteral("User cancelled generation"));
}

QCoro::Task<void> ChatNotifier::editMessage(qint64 messageId, QString text)
{
    // The local copy keeps the service alive through the await if the notifier is destroyed; the
    // three methods below do the same.
    std::shared_ptr<ChatService> service = m_service;
    co_await service->editMessage(messageId, std::move(text));
}

QCoro::Task<void> ChatNotifier::editAndCutBack(qint64 messageId, QString text)
{
    std::shared_ptr<ChatService> service = m_service;
    co_await service->editAndCutBack(m_chatId, messageId, std::move(text));
}

// Both parameters are qint64 and the index comes first, so swapped arguments would compile
// unnoticed.
QCoro::Task<void> ChatNotifier::switchAlternative(qint64 alternativeIndex, qint64 messageId)
{
    std::shared_ptr<ChatService> service = m_service;
    co_await service->switchAlternative(alternativeIndex, messageId);
}

QCoro::Task<void> ChatNotifier::deleteMessage(qint64 messageId)
{
    std::shared_ptr<ChatService> service = m_service;
    co_await service->deleteMessage(messageId);
}

// Unlike the edits above, a failure does not reach the caller but lands in the state. A finished
// fork returns its id even if the notifier has gone.
QCoro::Task<std::optional<qint64>> ChatNotifier::forkConversation(
    QString characterName, qint64 messageId, QString userName)
{
    const AppSettingsEntity* settings = m_settings.state().value();
    if (!settings) {
        setState(m_state.copyWith(settingsNotLoaded));
        co_return std::nullopt;
    }
    QPointer<ChatNotifier> self(this);
    std::shared_ptr<ChatService> service = m_service;
    std::exception_ptr failure;
    // Copied before the first suspension, as the settings behind the pointer may change while the
    // fork runs.
    const AppSettingsEntity current = *settings;
    try {
        QCoro::Task<qint64> fork = service->forkConversation(
            std::move(characterName), m_chatId, current, messageId, std::move(userName));
        co_return co_await fork;
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && !m_disposed) {
        ChatState next = m_state.copyWith(ErrorDescription::describe(failure));
        next.error = failure;
        setState(std::move(next));
    }
    co_return std::nullopt;
}

void ChatNotifier::clearError()
{
    // Without an error there is no state change and no signal.
    if (m_state.errorMessage || m_state.error)
        setState(m_state.copyWith(std::nullopt, std::nullopt, std::nullopt, true));
}
