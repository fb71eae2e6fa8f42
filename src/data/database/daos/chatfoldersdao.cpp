#include "chatfoldersdao.h"

#include "core/errors/duplicatefoldernameexception.h"
#include "core/utils/namefolding.h"
#include "daosupport.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/tables/tablewriter.h"
#include "data/database/transaction.h"

#include <QDateTime>

namespace {

const QString table = QStringLiteral("chat_folders");

// Runs inside the caller's transaction, so no other write can slip in between the check and the
// write that relies on it. The names are compared here rather than in SQL: SQLite's lower() folds
// only A to Z. `renamedId` is the folder whose own name does not count as a clash.
void requireUniqueName(
    Connection& connection, const QString& name, std::optional<qint64> renamedId = std::nullopt)
{
    Statement statement = connection.prepare(QStringLiteral("SELECT id, name FROM chat_folders"));
    while (statement.step()) {
        if (NameFolding::sameName(statement.text(1), name) && statement.int64(0) != renamedId)
            throw DuplicateFolderNameException(name);
    }
}

} // namespace

ChatFoldersDao::ChatFoldersDao(AppDatabase& database)
    : m_database(database)
{
}

Watch<QList<db::ChatFolder>> ChatFoldersDao::watchAllFolders()
{
    return watch<QList<db::ChatFolder>>(
        m_database, { table }, [](Connection& c) { return getAllFolders(c); });
}

QCoro::Task<std::optional<db::ChatFolder>> ChatFoldersDao::getFolderById(qint64 id)
{
    auto body = [id](Connection& c) { return getFolderById(c, id); };
    co_return co_await m_database.run(body);
}

QCoro::Task<qint64> ChatFoldersDao::createFolder(QString name)
{
    auto body = [name](Connection& c) { return createFolder(c, name); };
    co_return co_await m_database.run(body);
}

QCoro::Task<void> ChatFoldersDao::renameFolder(qint64 id, QString name)
{
    auto body = [id, name](Connection& c) { renameFolder(c, id, name); };
    co_await m_database.run(body);
}

QCoro::Task<void> ChatFoldersDao::deleteFolder(qint64 id)
{
    auto body = [id](Connection& c) { deleteFolder(c, id); };
    co_await m_database.run(body);
}

Watch<ChatFoldersDao::ChatCounts> ChatFoldersDao::watchChatCountsByFolder()
{
    return watch<ChatCounts>(m_database, { QStringLiteral("chats") },
        [](Connection& c) { return getChatCountsByFolder(c); });
}

QList<db::ChatFolder> ChatFoldersDao::getAllFolders(Connection& connection)
{
    return DaoSupport::selectRows<db::ChatFolder>(
        connection, QStringLiteral("SELECT * FROM chat_folders ORDER BY sort_index ASC, name ASC"));
}

std::optional<db::ChatFolder> ChatFoldersDao::getFolderById(Connection& connection, qint64 id)
{
    return DaoSupport::selectOptional<db::ChatFolder>(
        connection, QStringLiteral("SELECT * FROM chat_folders WHERE id = ?"), { id });
}

qint64 ChatFoldersDao::createFolder(Connection& connection, const QString& name)
{
    const QString trimmed = name.trimmed();
    return inTransaction(connection, [&] {
        requireUniqueName(connection, trimmed);
        // No parent, sort index 0 and no colour: the column defaults.
        return TableWriter::insert(connection, table, db::ChatFoldersCompanion::insert(trimmed));
    });
}

void ChatFoldersDao::renameFolder(Connection& connection, qint64 id, const QString& name)
{
    const QString trimmed = name.trimmed();
    inTransaction(connection, [&] {
        requireUniqueName(connection, trimmed, id);
        db::ChatFoldersCompanion change;
        change.name = trimmed;
        change.updatedAt = QDateTime::currentDateTimeUtc();
        TableWriter::update(connection, table, change, QStringLiteral("id = ?"), { id });
    });
}

void ChatFoldersDao::deleteFolder(Connection& connection, qint64 id)
{
    // The foreign key would clear `chats.folder_id` as well; clearing it first keeps the
    // outcome independent of whether the connection enforces foreign keys.
    inTransaction(connection, [&] {
        connection.execute(
            QStringLiteral("UPDATE chats SET folder_id = NULL WHERE folder_id = ?"), { id });
        connection.execute(QStringLiteral("DELETE FROM chat_folders WHERE id = ?"), { id });
    });
}

ChatFoldersDao::ChatCounts ChatFoldersDao::getChatCountsByFolder(Connection& connection)
{
    Statement statement = connection.prepare(
        QStringLiteral("SELECT folder_id, COUNT(id) FROM chats GROUP BY folder_id"));
    ChatCounts counts;
    while (statement.step()) {
        const std::optional<qint64> folderId
            = statement.isNull(0) ? std::nullopt : std::optional<qint64>(statement.int64(0));
        counts.insert(folderId, statement.int64(1));
    }
    return counts;
}
