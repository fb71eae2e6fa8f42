/*
 * Turns a user's draft into a finished message through a service, while a state property follows
 * the run. A request passes the settings checks in order, then loads recent messages, then awaits
 * the service using local copies. Failures of the request come back inside the result, not as
 * exceptions.
 */
#include "app/chat/ghostwritingnotifier.h"

#include "app/settings/settingsnotifier.h"
#include "core/errors/errordescription.h"
#include "data/database/daos/messagesdao.h"
#include "domain/services/ghostwritingservice.h"

#include <QPointer>

GhostwritingNotifier::GhostwritingNotifier(std::shared_ptr<GhostwritingService> service,
    qint64 chatId, SettingsNotifier& settings, MessagesDao& messages, QObject* parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_chatId(chatId)
    , m_settings(settings)
    , m_messages(messages)
{
}

void GhostwritingNotifier::setState(State state)
{
    // Setting the same state again is silent, so a listener hears only real changes.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void GhostwritingNotifier::reset()
{
    setState(State::Idle);
}

QCoro::Task<GhostwritingResult> GhostwritingNotifier::ghostwrite(QString draft)
{
    const QString trimmed = draft.trimmed();
    // A blank draft is answered before Loading is set, so the state stays as it was.
    if (trimmed.isEmpty())
        co_return GhostwritingResult { .errorMessage = QStringLiteral("Draft is empty.") };

    setState(State::Loading);
    const auto refuse = [this](const QString& message) {
        setState(State::Error);
        return GhostwritingResult { .errorMessage = message };
    };
    const AppSettingsEntity* current = m_settings.state().value();
    if (!current)
        co_return refuse(QStringLiteral("Settings not loaded. Please try again."));
    if (!current->ghostwritingEnabled())
        co_return refuse(QStringLiteral("Ghostwriting is disabled."));
    // Refuses only when both model names are blank; either one is enough to go on.
    if (current->apiModel().trimmed().isEmpty() && current->ghostwritingModel().trimmed().isEmpty())
        co_return refuse(QStringLiteral("No model configured. Please choose a model in Settings."));
    if (current->apiBaseUrl().isEmpty()) {
        co_return refuse(QStringLiteral(
            "No API endpoint configured. Please set a Base URL in Settings > API Settings."));
    }

    // Everything the request needs is copied: the notifier may go while it runs.
    const AppSettingsEntity settings = *current;
    std::shared_ptr<GhostwritingService> service = m_service;
    // Becomes null if the notifier is destroyed during an await; the caller still gets its result,
    // and only the state update is skipped.
    QPointer<GhostwritingNotifier> self(this);
    GhostwritingResult result;
    try {
        const QList<db::Message> latest
            = co_await m_messages.getLatestMessagesForChat(m_chatId, historyLength);
        QList<ChatMessage> history;
        for (const db::Message& message : latest)
            history.append(ChatMessage { message.role, message.content });
        QCoro::Task<QString> writing
            = service->ghostwrite(history, trimmed, settings, settings.ghostwritingPrompt());
        result.text = co_await writing;
    } catch (...) {
        result.error = std::current_exception();
        result.errorMessage = ErrorDescription::describe(result.error);
    }
    // An empty reply still ends as Done, because the test is whether text was set, not what it
    // holds.
    if (self)
        setState(result.text ? State::Done : State::Error);
    co_return result;
}
