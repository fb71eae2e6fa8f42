#pragma once

#include "data/database/livequery.h"
#include "domain/entities/characterentity.h"
#include "domain/entities/lorebookentity.h"
#include "domain/entities/lorebookentryentity.h"

#include <QHash>
#include <qcoro/qcorotask.h>

#include <optional>

// A character stored together with its own lorebook (createCharacterWithLorebook).
struct CreatedCharacter {
    qint64 characterId = 0;
    std::optional<qint64> lorebookId; // none without a lorebook, or when it was refused
    QString lorebookError; // why the store refused the lorebook
};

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
    // The character and, when given, its lorebook with all the entries, in one transaction: a
    // crash leaves both or neither. The lorebook's character and the entries' lorebook are set
    // by the store. A lorebook the store refuses is left out (its reason in the result) and the
    // character is stored without it; a refused character fails the call.
    virtual QCoro::Task<CreatedCharacter> createCharacterWithLorebook(CharacterEntity character,
        std::optional<LorebookEntity> lorebook, QList<LorebookEntryEntity> entries)
        = 0;
    virtual QCoro::Task<void> updateCharacter(CharacterEntity character) = 0;
    virtual QCoro::Task<void> deleteCharacter(qint64 id) = 0;
};
