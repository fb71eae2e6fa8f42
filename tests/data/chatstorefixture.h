#pragma once

#include "data/database/connection.h"
#include "data/database/livequery.h"
#include "data/database/timestamp.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// Rows for the chat and message store tests, written with plain SQL so every time stamp is
// exactly the text the test wants to compare against.
namespace ChatStoreFixture {

// A fixed, sortable time stamp: stamp(3) is earlier than stamp(4).
inline QString stamp(int n)
{
    return QStringLiteral("2024-01-01T00:00:%1.000Z").arg(n, 2, 10, QLatin1Char('0'));
}

inline qint64 insert(Connection& c, const QString& sql, const QVariantList& arguments)
{
    c.execute(sql, arguments);
    return c.lastInsertRowId();
}

inline qint64 addCharacter(Connection& c, const QString& name = QStringLiteral("Aria"))
{
    return insert(c,
        QStringLiteral("INSERT INTO characters (name, created_at, imported_at) VALUES (?, ?, ?)"),
        { name, stamp(0), stamp(0) });
}

inline qint64 addChat(Connection& c, qint64 characterId,
    const QString& title = QStringLiteral("Chat"), std::optional<qint64> folderId = {})
{
    return insert(c,
        QStringLiteral("INSERT INTO chats (character_id, title, folder_id, created_at, updated_at) "
                       "VALUES (?, ?, ?, ?, ?)"),
        { characterId, title, folderId ? QVariant(*folderId) : QVariant(), stamp(0), stamp(0) });
}

inline qint64 addMessage(Connection& c, qint64 chatId, const QString& role, const QString& content,
    qint64 sortOrder, const QString& createdAt, const QVariant& thinking = {},
    qint64 activeIndex = 0, qint64 tokenCount = 0)
{
    return insert(c,
        QStringLiteral("INSERT INTO messages (chat_id, role, content, thinking_content, "
                       "active_alternative_index, token_count, sort_order, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        { chatId, role, content, thinking, activeIndex, tokenCount, sortOrder, createdAt });
}

inline qint64 addAlternative(Connection& c, qint64 messageId, qint64 index, const QString& content,
    const QVariant& thinking = {}, qint64 tokenCount = 0, const QString& createdAt = stamp(0))
{
    return insert(c,
        QStringLiteral("INSERT INTO message_alternatives (message_id, alternative_index, content, "
                       "thinking_content, token_count, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
        { messageId, index, content, thinking, tokenCount, createdAt });
}

inline qint64 addFolder(
    Connection& c, const QString& name, std::optional<qint64> parentId = std::nullopt)
{
    return insert(c,
        QStringLiteral("INSERT INTO chat_folders (name, parent_folder_id, created_at, updated_at) "
                       "VALUES (?, ?, ?, ?)"),
        { name, parentId ? QVariant(*parentId) : QVariant(), stamp(0), stamp(0) });
}

inline qint64 addTag(Connection& c, const QString& name)
{
    return insert(c,
        QStringLiteral("INSERT INTO chat_tags (name, created_at, updated_at) VALUES (?, ?, ?)"),
        { name, stamp(0), stamp(0) });
}

inline void tagChat(Connection& c, qint64 chatId, qint64 tagId)
{
    c.execute(QStringLiteral("INSERT INTO chat_tag_assignments (chat_id, tag_id, assigned_at) "
                             "VALUES (?, ?, ?)"),
        { chatId, tagId, stamp(0) });
}

inline qint64 addLorebook(Connection& c, const QString& name)
{
    return insert(c,
        QStringLiteral("INSERT INTO lorebooks (name, created_at, updated_at) VALUES (?, ?, ?)"),
        { name, stamp(0), stamp(0) });
}

inline void linkLorebook(Connection& c, qint64 chatId, qint64 lorebookId)
{
    c.execute(
        QStringLiteral("INSERT INTO chat_lorebook_links (chat_id, lorebook_id) VALUES (?, ?)"),
        { chatId, lorebookId });
}

// An entry in `lorebookId` that is active in `chatId`; returns the entry's id.
inline qint64 addActiveEntry(Connection& c, qint64 chatId, qint64 lorebookId)
{
    const qint64 entry = insert(c,
        QStringLiteral("INSERT INTO lorebook_entries (lorebook_id, keys, content, created_at) "
                       "VALUES (?, '[]', 'x', ?)"),
        { lorebookId, stamp(0) });
    c.execute(QStringLiteral("INSERT INTO active_lorebook_entries (chat_id, lorebook_entry_id, "
                             "activated_at_message_index, remaining_ttl, activated_at) "
                             "VALUES (?, ?, 0, 3, ?)"),
        { chatId, entry, stamp(0) });
    return entry;
}

inline QVariant column(Connection& c, const QString& table, const QString& column, qint64 id)
{
    // Table and column names are the test's own constants.
    return c.selectValue(
        QStringLiteral("SELECT %1 FROM %2 WHERE id = ?").arg(column, table), { id });
}

// Sets the chat's cached metadata to values no refresh would produce, so a test can tell
// whether a write refreshed it.
inline void staleMetadata(Connection& c, qint64 chatId)
{
    c.execute(QStringLiteral("UPDATE chats SET message_count = 99, last_message_at = ?, "
                             "updated_at = ? WHERE id = ?"),
        { stamp(59), stamp(1), chatId });
}

// One case of "a watched query re-runs after writes to the tables it reads, and only then".
// `sneak` changes the query's result through a second connection, which the app's database
// does not notice; so the query only shows the change once it runs again.
struct WatchCase {
    std::function<std::unique_ptr<LiveQueryBase>()> open;
    std::function<void(Connection&)> sneak;
    std::function<void(Connection&)> unrelatedWrite;
    std::function<void(Connection&)> relatedWrite;

    // Runs the case: one value at first, none after the unrelated write, one more after the
    // related write. `side` is the second connection.
    void check(AppDatabase& database, Connection& side) const
    {
        const std::unique_ptr<LiveQueryBase> query = open();
        QSignalSpy changed(query.get(), &LiveQueryBase::changed);
        QTRY_COMPARE(changed.count(), 1);

        sneak(side);
        TestDatabase::runNow(database, unrelatedWrite);
        // A re-run would have reported before this empty job comes back.
        TestDatabase::runNow(database, [](Connection&) {});
        QCOMPARE(changed.count(), 1);

        TestDatabase::runNow(database, relatedWrite);
        QTRY_COMPARE(changed.count(), 2);
    }
};

} // namespace ChatStoreFixture

Q_DECLARE_METATYPE(ChatStoreFixture::WatchCase)
