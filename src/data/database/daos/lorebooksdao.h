#pragma once

#include "data/database/livequery.h"
#include "data/database/tables/lorebookentriestable.h"
#include "data/database/tables/lorebookstable.h"

#include <QHash>
#include <QList>
#include <qcoro/qcorotask.h>

class AppDatabase;
class Connection;

// Lorebooks, their entries and the links that attach a lorebook to a chat. A lorebook reaches a
// chat by being global, by belonging to the chat's character, or through a link. The static
// methods are the bodies of the asynchronous ones.
class LorebooksDao {
public:
    explicit LorebooksDao(AppDatabase& database);

    QCoro::Task<QList<db::Lorebook>> getAllLorebooks();
    Watch<QList<db::Lorebook>> watchAllLorebooks();
    QCoro::Task<QList<db::Lorebook>> getGlobalLorebooks();
    QCoro::Task<QList<db::Lorebook>> getLorebooksForCharacter(qint64 characterId);
    // Only the lorebooks linked to the chat, not the global or character ones.
    QCoro::Task<QList<db::Lorebook>> getLorebooksForChat(qint64 chatId);
    QCoro::Task<qint64> insertLorebook(db::LorebooksCompanion lorebook);
    // Writes the columns the record carries to the row with its id; true when a row changed.
    QCoro::Task<bool> updateLorebook(db::LorebooksCompanion lorebook);
    // Also removes its entries, their active rows and its chat links (foreign keys).
    QCoro::Task<int> deleteLorebook(qint64 id);

    QCoro::Task<QList<db::LorebookEntry>> getEntriesForLorebook(qint64 lorebookId);
    Watch<QList<db::LorebookEntry>> watchEntriesForLorebook(qint64 lorebookId);
    // How many entries each lorebook has, by lorebook id; a lorebook without entries is absent.
    Watch<QHash<qint64, qint64>> watchEntryCounts();
    QCoro::Task<qint64> insertEntry(db::LorebookEntriesCompanion entry);
    QCoro::Task<bool> updateEntry(db::LorebookEntriesCompanion entry);
    // Also removes the entry's active rows in every chat.
    QCoro::Task<int> deleteEntry(qint64 entryId);
    // A new lorebook and all its entries in one transaction: either all of them are stored or
    // none. The entries' `lorebookId` is set to the new lorebook's id.
    QCoro::Task<qint64> insertLorebookWithEntries(
        db::LorebooksCompanion lorebook, QList<db::LorebookEntriesCompanion> entries);

    // Linking twice is harmless. A chat or lorebook that does not exist fails on the foreign key.
    QCoro::Task<void> linkLorebookToChat(qint64 chatId, qint64 lorebookId);
    // Leaves the lorebook's active rows in the chat alone; the caller clears them with
    // ActiveLorebookEntriesDao::clearForLorebookInChat.
    QCoro::Task<int> unlinkLorebookFromChat(qint64 chatId, qint64 lorebookId);

    static QList<db::Lorebook> getAllLorebooks(Connection& connection);
    static QList<db::Lorebook> getGlobalLorebooks(Connection& connection);
    static QList<db::Lorebook> getLorebooksForCharacter(Connection& connection, qint64 characterId);
    static QList<db::Lorebook> getLorebooksForChat(Connection& connection, qint64 chatId);
    static qint64 insertLorebook(Connection& connection, const db::LorebooksCompanion& lorebook);
    static bool updateLorebook(Connection& connection, const db::LorebooksCompanion& lorebook);
    static int deleteLorebook(Connection& connection, qint64 id);

    static QList<db::LorebookEntry> getEntriesForLorebook(
        Connection& connection, qint64 lorebookId);
    static QHash<qint64, qint64> getEntryCounts(Connection& connection);
    static qint64 insertEntry(Connection& connection, const db::LorebookEntriesCompanion& entry);
    static bool updateEntry(Connection& connection, const db::LorebookEntriesCompanion& entry);
    static int deleteEntry(Connection& connection, qint64 entryId);
    static qint64 insertLorebookWithEntries(Connection& connection,
        const db::LorebooksCompanion& lorebook, const QList<db::LorebookEntriesCompanion>& entries);

    static void linkLorebookToChat(Connection& connection, qint64 chatId, qint64 lorebookId);
    static int unlinkLorebookFromChat(Connection& connection, qint64 chatId, qint64 lorebookId);

private:
    AppDatabase& m_database;
};
