#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>

class GhostwritingService;
class MessagesDao;
class SettingsNotifier;

// What one ghostwriting request gave: the finished text, or why there is none.
struct GhostwritingResult {
    std::optional<QString> text;
    std::optional<QString> errorMessage;
    // The failure behind errorMessage when the request itself failed, so the screen can
    // classify it; none for the refusals.
    std::exception_ptr error;
};

// The chat's ghostwriting: checks the settings, gathers the recent history and has the
// ghostwriting service turn the user's rough draft into their next message.
class GhostwritingNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    enum class State { Idle, Loading, Done, Error };
    Q_ENUM(State)

    // How many of the latest messages go with the draft.
    static constexpr int historyLength = 10;

    GhostwritingNotifier(std::shared_ptr<GhostwritingService> service, qint64 chatId,
        SettingsNotifier& settings, MessagesDao& messages, QObject* parent = nullptr);

    qint64 chatId() const { return m_chatId; }
    State state() const { return m_state; }

    QCoro::Task<GhostwritingResult> ghostwrite(QString draft);
    void reset();

signals:
    void stateChanged();

private:
    void setState(State state);

    std::shared_ptr<GhostwritingService> m_service;
    qint64 m_chatId;
    SettingsNotifier& m_settings;
    MessagesDao& m_messages;
    State m_state = State::Idle;
};
