#pragma once

#include "data/database/livequery.h"
#include "data/database/tables/characterstable.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <qcoro/qcorotask.h>

class AppDatabase;
class Connection;

// The character cards of the library. The asynchronous methods run on the database worker;
// the static ones are their bodies, for use inside a job that is already on the worker.
class CharactersDao {
public:
    explicit CharactersDao(AppDatabase& database);

    QCoro::Task<QList<db::Character>> getAllCharacters();
    Watch<QList<db::Character>> watchAllCharacters();
    // Throws StateError when there is no such character.
    QCoro::Task<db::Character> getCharacterById(qint64 id);
    // Fails (LiveQueryBase::failed) while the character does not exist.
    Watch<db::Character> watchCharacterById(qint64 id);
    // For every character with a chat that has messages: the newest last-message time of its
    // chats, re-read whenever a chat changes.
    Watch<QHash<qint64, QDateTime>> watchLastChatted();
    QCoro::Task<qint64> insertCharacter(db::CharactersCompanion character);
    // Writes the columns the record carries to the row with its id; true when a row changed.
    QCoro::Task<bool> updateCharacter(db::CharactersCompanion character);
    // Also removes the character's chats and its own lorebooks (foreign keys).
    QCoro::Task<int> deleteCharacter(qint64 id);

    static QList<db::Character> getAllCharacters(Connection& connection);
    static db::Character getCharacterById(Connection& connection, qint64 id);
    static QHash<qint64, QDateTime> getLastChatted(Connection& connection);
    static qint64 insertCharacter(Connection& connection, const db::CharactersCompanion& character);
    static bool updateCharacter(Connection& connection, const db::CharactersCompanion& character);
    static int deleteCharacter(Connection& connection, qint64 id);

private:
    AppDatabase& m_database;
};
