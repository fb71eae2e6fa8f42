#pragma once

#include "data/database/livequery.h"
#include "data/database/tables/characterstable.h"
#include "data/database/tables/lorebookentriestable.h"
#include "data/database/tables/lorebookstable.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <qcoro/qcorotask.h>

#include <optional>

class AppDatabase;
class Connection;

// A lorebook that comes with a character card, as it is stored with the character.
struct CardLorebookRows {
    db::LorebooksCompanion lorebook; // its character is the one stored with it
    QList<db::LorebookEntriesCompanion> entries; // their lorebook is set when stored
};

// What insertCharacterWithLorebook stored.
struct StoredCard {
    qint64 characterId = 0;
    std::optional<qint64> lorebookId; // none when there was none, or it was refused
    QString lorebookError; // why the store refused the lorebook
};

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
    // The character and its lorebook with every entry, in one transaction: a crash leaves both
    // or neither, so importing the card again after one makes no second character. A lorebook
    // the store refuses (a value out of its limits) is left out and the character is stored
    // without it; a refused character fails the whole call.
    QCoro::Task<StoredCard> insertCharacterWithLorebook(
        db::CharactersCompanion character, std::optional<CardLorebookRows> lorebook);

    static QList<db::Character> getAllCharacters(Connection& connection);
    static db::Character getCharacterById(Connection& connection, qint64 id);
    static QHash<qint64, QDateTime> getLastChatted(Connection& connection);
    static qint64 insertCharacter(Connection& connection, const db::CharactersCompanion& character);
    static bool updateCharacter(Connection& connection, const db::CharactersCompanion& character);
    static int deleteCharacter(Connection& connection, qint64 id);
    static StoredCard insertCharacterWithLorebook(Connection& connection,
        const db::CharactersCompanion& character, const std::optional<CardLorebookRows>& lorebook);

private:
    AppDatabase& m_database;
};
