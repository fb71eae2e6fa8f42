#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// The one place the window's confirmations come from: a screen, a sheet or a view model asks,
// and one dialog drawn above pages and sheets asks the user. One question is open at a time; a
// new one answers the open one with no. Every question is answered exactly once, and only the
// destructive button answers yes, so a dismissal is never taken for consent.
class ConfirmationCenter : public QObject {
    Q_OBJECT

public:
    using Answer = std::function<void(bool confirmed)>;

    using QObject::QObject;
    ~ConfirmationCenter() override;

    // `action` names the destructive button ("Delete", "Clear").
    void ask(const QString& title, const QString& message, const QString& action, Answer answer);

    // The dialog's reply to question `id`; later replies to it are ignored.
    Q_INVOKABLE void answer(int id, bool confirmed);

    // Takes the open question away, answered no: the page that asked it is leaving (the app
    // went elsewhere on its own, for a file opened from outside, say).
    void dismiss();

signals:
    // For the dialog: show this question, reply with answer(id, ...).
    void requested(int id, const QString& title, const QString& message, const QString& action);
    // For the dialog: question `id` is no longer asked; close it if it is still shown.
    void dismissed(int id);

private:
    int m_nextId = 1;
    int m_openId = 0;
    Answer m_open;
};
