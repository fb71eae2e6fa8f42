#pragma once

#include <QObject>
#include <QString>

// The one place the window's notices come from: every screen, sheet and view model raises its
// snackbars here, and one host drawn above pages, sheets and dialogs shows them. A notice
// therefore stays visible under an open sheet and across a change of page (the new chat after a
// fork says so itself).
class NoticeCenter : public QObject {
    Q_OBJECT
    // Space the page shown keeps free at the window's bottom, e.g. for its input bar.
    Q_PROPERTY(qreal bottomInset READ bottomInset WRITE setBottomInset NOTIFY bottomInsetChanged)

public:
    // The colour a notice is shown in.
    enum class Tone { Plain, Success, Warning, Failure };
    Q_ENUM(Tone)

    static constexpr int noticeMs = 4000;
    static constexpr int errorMs = 8000;

    using QObject::QObject;

    qreal bottomInset() const { return m_bottomInset; }
    void setBottomInset(qreal inset);

    // A line of text in the usual colour: information that is neither a completed action (use
    // showSuccess) nor a failure (showFailure).
    Q_INVOKABLE void show(const QString& text, int durationMs = noticeMs);
    // A line of text in the error colour: "Failed to ..." and the like.
    Q_INVOKABLE void showFailure(const QString& text, int durationMs = noticeMs);
    // A line of text in the success colour: "Settings saved" and the like.
    Q_INVOKABLE void showSuccess(const QString& text, int durationMs = noticeMs);
    // A line of text in the warning colour: nothing failed, but the result is not useful.
    Q_INVOKABLE void showWarning(const QString& text, int durationMs = noticeMs);
    // A line of text in the colour of `tone` (a Tone).
    Q_INVOKABLE void showInTone(const QString& text, int tone, int durationMs = noticeMs);
    // An icon (an icon-font name) with a title and a message, in the error colour: a classified
    // error.
    Q_INVOKABLE void showError(const QString& icon, const QString& title, const QString& message,
        int durationMs = errorMs);

signals:
    void bottomInsetChanged();
    // What the host shows; `tone` (a Tone) picks the colour.
    void raised(const QString& icon, const QString& title, const QString& message, int tone,
        int durationMs);

private:
    qreal m_bottomInset = 0;
};
