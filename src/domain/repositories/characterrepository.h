#pragma once

#include "data/database/livequery.h"
#include "domain/entities/characterentity.h"

#include <QHash>
#include <qcoro/qcorotask.h>

#include <optional>

// The character library. Failures of the store reach the caller unchanged.
class CharacterRepository {
public:
    virtual ~CharacterRepository() = default;

    virtual QCoro::Task<QList<CharacterEntity>> getAllCharacters() = 0;
    virtual Watch<QList<CharacterEntity>> watchAllCharacters() = 0;
    virtual QCoro::Task<CharacterEntity> getCharacterById(qint64 id) = 0;
    virtual Watch<CharacterEntity> watchCharacterById(qint64 id) = 0;
    // For every character with a chat that has messages, the newest last-message time of its
    // chats.
    virtual Watch<QHash<qint64, QDateTime>> watchLastChatted() = 0;
    virtual QCoro::Task<qint64> createCharacter(CharacterEntity character) = 0;
    virtual QCoro::Task<void> updateCharacter(CharacterEntity character) = 0;
    virtual QCoro::Task<void> deleteCharacter(qint64 id) = 0;
};
