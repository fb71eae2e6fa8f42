#pragma once

#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/tables/characterstable.h"
#include "data/database/tables/chatstable.h"
#include "data/database/tables/tablewriter.h"
#include "testdatabase.h"

#include <QString>

#include <optional>

// Rows and waiting helpers shared by the tests of the library, lorebook and folder/tag stores.
namespace DaoTest {

// Lets every watched query that a finished write woke up deliver its result. Jobs run one at a
// time in the order they were handed over, and a woken query hands its job over before the
// writer is resumed; so once a job handed over now has finished, the re-run has reported.
inline void settle(AppDatabase& database)
{
    TestDatabase::runNow(database, [](Connection&) {});
}

inline qint64 insertCharacter(Connection& connection, const QString& name = QStringLiteral("Aria"))
{
    return TableWriter::insert(
        connection, QStringLiteral("characters"), db::CharactersCompanion::insert(name));
}

inline qint64 insertChat(Connection& connection, qint64 characterId,
    std::optional<qint64> folderId = std::nullopt, std::optional<qint64> personaId = std::nullopt,
    std::optional<qint64> systemPromptId = std::nullopt)
{
    db::ChatsCompanion chat = db::ChatsCompanion::insert(characterId);
    chat.folderId = folderId;
    chat.personaId = personaId;
    chat.systemPromptId = systemPromptId;
    return TableWriter::insert(connection, QStringLiteral("chats"), chat);
}

// Every row of the table as text, for "nothing was written" checks.
inline QStringList dump(Connection& connection, const QString& table)
{
    Statement statement
        = connection.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
    QStringList rows;
    while (statement.step()) {
        QStringList columns;
        for (int i = 0; i < statement.columnCount(); ++i)
            columns << (statement.isNull(i) ? QStringLiteral("NULL") : statement.text(i));
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace DaoTest
