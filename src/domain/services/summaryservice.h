#pragma once

#include "data/database/tables/messagestable.h"
#include "domain/entities/appsettingsentity.h"
#include "summarygenerationresult.h"

#include <QList>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class AppDatabase;
class ChatSummariesDao;
class MessagesDao;
class OpenAIClient;

// Compresses the older part of a chat into its one stored summary, by a separate non-streamed
// request. The newest messages are never summarised; each run extends the summary from the
// previous frontier. Runs outlive their callers, so holders keep the service in a shared
// pointer while one is awaited.
class SummaryService {
public:
    SummaryService(std::shared_ptr<OpenAIClient> client, AppDatabase& database,
        MessagesDao& messages, ChatSummariesDao& summaries);

    static const QString firstSummaryTemplate;
    static const QString updateTemplate;

    // Whether enough messages have piled up behind the frontier for an automatic run.
    QCoro::Task<bool> shouldAutoSummarize(qint64 chatId,
        std::optional<qint64> lastSummarizedSortOrder, int recentMessageCount, bool enabled,
        int triggerInterval);

    // Never throws: a failure is logged and returned as SummaryResult::ApiError, with the
    // stored summary left as it was. At most one run per chat at a time. The result is stored
    // only while the summary and the summarised messages are as the run read them; otherwise
    // it is dropped (SummaryResult::Outdated).
    QCoro::Task<SummaryGenerationResult> generateSummary(
        QString characterName, qint64 chatId, AppSettingsEntity settings, QString userName);

    bool isRunning(qint64 chatId) const { return m_running.contains(chatId); }

    static QString formatMessagesForSummary(
        const QList<db::Message>& messages, const QString& characterName, const QString& userName);
    static QString assemblePrompt(const std::optional<QString>& existingSummary,
        const QString& messagesText, const QString& promptTemplate);

private:
    QCoro::Task<SummaryGenerationResult> summarize(
        QString characterName, qint64 chatId, AppSettingsEntity settings, QString userName);

    std::shared_ptr<OpenAIClient> m_client;
    AppDatabase& m_database;
    MessagesDao& m_messages;
    ChatSummariesDao& m_summaries;
    QSet<qint64> m_running;
};
