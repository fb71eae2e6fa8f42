#pragma once

#include "data/database/livequery.h"
#include "data/database/tables/chatsummariestable.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class AppDatabase;
class Connection;

// The one running summary row per chat. The asynchronous methods run on the database worker;
// the static ones are their bodies, for use inside a job already on the worker.
class ChatSummariesDao {
public:
    explicit ChatSummariesDao(AppDatabase& database);

    QCoro::Task<std::optional<db::ChatSummary>> getSummaryForChat(qint64 chatId);
    // Holds none while the chat has no summary row.
    Watch<std::optional<db::ChatSummary>> watchSummaryForChat(qint64 chatId);
    // Inserts, or updates the given columns of the row with the same `id`. A second row for the
    // same chat breaks the UNIQUE chat_id and fails: a caller that only needs the chat to have a
    // row uses ensureSummaryRow.
    QCoro::Task<qint64> upsertSummary(db::ChatSummariesCompanion summary);
    // Gives the chat its default row unless it has one, in one statement, so two writers that
    // both found none (a run on request while an automatic one starts) cannot collide. True when
    // the row was made now.
    QCoro::Task<bool> ensureSummaryRow(qint64 chatId);
    // The following return the number of rows changed (0 when the chat has no summary row) and
    // leave `enabled` alone unless they are setEnabled.
    QCoro::Task<int> updateContent(qint64 chatId, QString content,
        std::optional<qint64> lastSummarizedSortOrder, qint64 summarizedMessageCount);
    QCoro::Task<int> clearContent(qint64 chatId);
    QCoro::Task<int> setEnabled(qint64 chatId, bool enabled);

    static std::optional<db::ChatSummary> getSummaryForChat(Connection& connection, qint64 chatId);
    static qint64 upsertSummary(Connection& connection, const db::ChatSummariesCompanion& summary);
    static bool ensureSummaryRow(Connection& connection, qint64 chatId);
    static int updateContent(Connection& connection, qint64 chatId, const QString& content,
        std::optional<qint64> lastSummarizedSortOrder, qint64 summarizedMessageCount);
    static int clearContent(Connection& connection, qint64 chatId);
    static int setEnabled(Connection& connection, qint64 chatId, bool enabled);

private:
    // One INSERT of the given columns followed by the conflict clause; the rows it changed.
    static int insert(Connection& connection, const ColumnValues& given, const QString& onConflict);

    AppDatabase& m_database;
};
