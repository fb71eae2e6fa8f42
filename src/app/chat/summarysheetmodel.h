#pragma once

#include "app/common/screenmodel.h"
#include "data/database/livequery.h"
#include "data/database/tables/chatsummariestable.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class AppContext;

// One chat's running summary as its sheet shows it: the watched row, and the user's actions on
// it (switching it on, editing, summarising now, clearing). Each action reports its outcome as
// the text of a snackbar. Without a context (nothing opened yet) it shows an empty summary and
// does nothing.
class SummarySheetModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(qint64 chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    Q_PROPERTY(QString content READ content NOTIFY summaryChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY summaryChanged)
    Q_PROPERTY(qint64 summarizedMessageCount READ summarizedMessageCount NOTIFY summaryChanged)
    // How long ago the last run was ("5m ago"); empty when the chat was never summarised.
    // Read again as the app's clock moves on.
    Q_PROPERTY(QString lastSummarizedText READ lastSummarizedText NOTIFY lastSummarizedTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit SummarySheetModel(AppContext* context, QObject* parent = nullptr);
    SummarySheetModel(AppContext* context, qint64 chatId, QObject* parent = nullptr);
    ~SummarySheetModel() override;

    qint64 chatId() const { return m_chatId; }
    void setChatId(qint64 chatId);

    const std::optional<db::ChatSummary>& summary() const { return m_summary; }
    QString content() const { return m_summary ? m_summary->content : QString(); }
    bool enabled() const { return m_summary && m_summary->enabled; }
    qint64 summarizedMessageCount() const
    {
        return m_summary ? m_summary->summarizedMessageCount : 0;
    }
    QString lastSummarizedText() const;
    bool busy() const { return m_busy; }

    // "just now", "12m ago", "3h ago", and from a day on the date and time ("3/7 9:05").
    static QString relativeTime(
        const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

    // The row is made on the first switch, so a chat that never had a summary gets one here.
    Q_INVOKABLE void setEnabled(bool enabled);
    // Replaces only the text: the frontier and the count stay those of the last run.
    Q_INVOKABLE void saveContent(const QString& content);
    Q_INVOKABLE void summarizeNow();
    Q_INVOKABLE void clearSummary();

    // The same actions, awaitable; each ends by emitting its signal.
    QCoro::Task<void> applyEnabled(bool enabled);
    QCoro::Task<void> applyContent(QString content);
    QCoro::Task<void> runSummary();
    QCoro::Task<void> runClear();

signals:
    void chatIdChanged();
    void summaryChanged();
    void lastSummarizedTextChanged();
    void busyChanged();
    // A summary run ended; the text says how. Only a stored new summary is a success.
    void finished(const QString& snackbarText, bool success);
    void contentSaved();
    // The summary text was cleared (success) or could not be.
    void clearFinished(bool success, const QString& snackbarText);
    // Switching or saving failed.
    void failed(const QString& snackbarText);

private:
    void startWatching();
    void setBusy(bool busy);
    void setSummary(std::optional<db::ChatSummary> summary);

    qint64 m_chatId = 0;
    Watch<std::optional<db::ChatSummary>> m_watch;
    std::optional<db::ChatSummary> m_summary;
    bool m_busy = false;
};
