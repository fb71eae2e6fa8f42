/*
 * Reads, creates and changes the summary row of a chat. Two paths can create a row, upsertSummary
 * and ensureSummaryRow; both go through the private insert and differ in the conflict clause they
 * hand it. The other writes are plain UPDATEs by `chat_id` that never make a row, so the chat
 * needs its row first, for instance from ensureSummaryRow.
 */
#include "chatsummariesdao.h"

#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/schema.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/timestamp.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>

namespace {

const QString summariesTable = QStringLiteral("chat_summaries");

} // namespace

ChatSummariesDao::ChatSummariesDao(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<std::optional<db::ChatSummary>> ChatSummariesDao::getSummaryForChat(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return getSummaryForChat(c, chatId); };
    co_return co_await m_database.run(body);
}

Watch<std::optional<db::ChatSummary>> ChatSummariesDao::watchSummaryForChat(qint64 chatId)
{
    return watch<std::optional<db::ChatSummary>>(m_database, { summariesTable },
        [chatId](Connection& c) { return getSummaryForChat(c, chatId); });
}

QCoro::Task<qint64> ChatSummariesDao::upsertSummary(db::ChatSummariesCompanion summary)
{
    auto body = [summary](Connection& c) { return upsertSummary(c, summary); };
    co_return co_await m_database.run(body);
}

QCoro::Task<bool> ChatSummariesDao::ensureSummaryRow(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return ensureSummaryRow(c, chatId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> ChatSummariesDao::updateContent(qint64 chatId, QString content,
    std::optional<qint64> lastSummarizedSortOrder, qint64 summarizedMessageCount)
{
    auto body = [chatId, content, lastSummarizedSortOrder, summarizedMessageCount](Connection& c) {
        return updateContent(c, chatId, content, lastSummarizedSortOrder, summarizedMessageCount);
    };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> ChatSummariesDao::clearContent(qint64 chatId)
{
    auto body = [chatId](Connection& c) { return clearContent(c, chatId); };
    co_return co_await m_database.run(body);
}

QCoro::Task<int> ChatSummariesDao::setEnabled(qint64 chatId, bool enabled)
{
    auto body = [chatId, enabled](Connection& c) { return setEnabled(c, chatId, enabled); };
    co_return co_await m_database.run(body);
}

std::optional<db::ChatSummary> ChatSummariesDao::getSummaryForChat(
    Connection& connection, qint64 chatId)
{
    Statement statement
        = connection.prepare(QStringLiteral("SELECT * FROM chat_summaries WHERE chat_id = ?"));
    statement.bind(1, chatId);
    if (!statement.step())
        return std::nullopt;
    return db::ChatSummary::fromStatement(statement);
}

qint64 ChatSummariesDao::upsertSummary(
    Connection& connection, const db::ChatSummariesCompanion& summary)
{
    const ColumnValues given = summary.columnValues();
    QStringList assignments;
    // `excluded` is the row the INSERT tried to add, so a given `content` yields `"content" =
    // excluded."content"` and takes the new value. Columns that were not given stay out of the
    // list and keep what is stored. The id is skipped because it is what matched.
    for (const auto& [name, value] : given) {
        if (name != QLatin1String("id"))
            assignments << QStringLiteral("\"%1\" = excluded.\"%1\"").arg(name);
    }
    // With nothing but the id given there is no assignment, and DO UPDATE SET with an empty list
    // is not valid SQL, so an existing row is then left as it is.
    const QString onConflict = assignments.isEmpty()
        ? QStringLiteral("ON CONFLICT (id) DO NOTHING")
        : QStringLiteral("ON CONFLICT (id) DO UPDATE SET ")
            + assignments.join(QStringLiteral(", "));
    insert(connection, given, onConflict);
    // On the update branch SQLite leaves last_insert_rowid alone; the row is the given id then.
    return summary.id.isPresent() ? summary.id.value() : connection.lastInsertRowId();
}

bool ChatSummariesDao::ensureSummaryRow(Connection& connection, qint64 chatId)
{
    const ColumnValues given = db::ChatSummariesCompanion::insert(chatId).columnValues();
    // The conflict target is `chat_id` here, not `id`: if the chat has a row already, the
    // statement changes 0 rows and the result is false; a new row counts 1 and gives true.
    return insert(connection, given, QStringLiteral("ON CONFLICT (chat_id) DO NOTHING")) > 0;
}

int ChatSummariesDao::insert(
    Connection& connection, const ColumnValues& given, const QString& onConflict)
{
    const Schema::TableInfo& table = Schema::table(summariesTable);
    TableWriter::validate(table, given, true);

    // As for every insert, time stamps left to their default get the sortable form now; an
    // update branch only touches the columns the caller gave.
    const ColumnValues values = TableWriter::withDefaultTimestamps(table, given);

    // Column names come from the update record, never from data.
    QStringList columns;
    QStringList marks;
    QVariantList arguments;
    // The three lists grow together, so the n-th mark belongs to the n-th name and value:
    // `chat_id` and `enabled` give `("chat_id", "enabled") VALUES (?, ?)`. The conflict clause
    // that follows must bring no marks of its own, as no argument would be left for them.
    for (const auto& [name, value] : values) {
        columns << QLatin1Char('"') + name + QLatin1Char('"');
        marks << QStringLiteral("?");
        arguments << value;
    }
    const QString sql
        = QStringLiteral("INSERT INTO chat_summaries (%1) VALUES (%2) ")
              .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
        + onConflict;
    return connection.execute(sql, arguments);
}

int ChatSummariesDao::updateContent(Connection& connection, qint64 chatId, const QString& content,
    std::optional<qint64> lastSummarizedSortOrder, qint64 summarizedMessageCount)
{
    // Read once, so that `last_summarized_at` and `updated_at` hold the same time.
    const QString now = Timestamp::now();
    // The arguments follow the marks by position. Without a sort order an empty QVariant writes
    // NULL, so an earlier position does not survive beside the new content.
    return connection.execute(
        QStringLiteral("UPDATE chat_summaries SET content = ?, last_summarized_sort_order = ?, "
                       "summarized_message_count = ?, last_summarized_at = ?, updated_at = ? "
                       "WHERE chat_id = ?"),
        { content, lastSummarizedSortOrder ? QVariant(*lastSummarizedSortOrder) : QVariant(),
            summarizedMessageCount, now, now, chatId });
}

int ChatSummariesDao::clearContent(Connection& connection, qint64 chatId)
{
    // The position, the count and the time describe the content, so they are reset in the same
    // statement and old progress cannot remain beside cleared text. The row itself stays.
    return connection.execute(
        QStringLiteral("UPDATE chat_summaries SET content = '', last_summarized_sort_order = NULL, "
                       "summarized_message_count = 0, last_summarized_at = NULL, updated_at = ? "
                       "WHERE chat_id = ?"),
        { Timestamp::now(), chatId });
}

int ChatSummariesDao::setEnabled(Connection& connection, qint64 chatId, bool enabled)
{
    // SQLite has no boolean type of its own, so the flag is bound as 1 or 0.
    return connection.execute(
        QStringLiteral("UPDATE chat_summaries SET enabled = ?, updated_at = ? WHERE chat_id = ?"),
        { qint64(enabled ? 1 : 0), Timestamp::now(), chatId });
}
