/*
 * Implements the domain's character repository on top of a DAO, so that callers handle entities
 * and not database rows.
 */
#pragma once

#include "domain/repositories/characterrepository.h"

class CharactersDao;

class CharacterRepositoryImpl : public CharacterRepository {
public:
    explicit CharacterRepositoryImpl(CharactersDao& dao);

    QCoro::Task<QList<CharacterEntity>> getAllCharacters() override;
    Watch<QList<CharacterEntity>> watchAllCharacters() override;
    QCoro::Task<CharacterEntity> getCharacterById(qint64 id) override;
    Watch<CharacterEntity> watchCharacterById(qint64 id) override;
    Watch<QHash<qint64, QDateTime>> watchLastChatted() override;
    QCoro::Task<qint64> createCharacter(CharacterEntity character) override;
    /* Entities are taken by value because the coroutine keeps its own copies while suspended;
       references could dangle. */
    QCoro::Task<CreatedCharacter> createCharacterWithLorebook(CharacterEntity character,
        std::optional<LorebookEntity> lorebook, QList<LorebookEntryEntity> entries) override;
    QCoro::Task<void> updateCharacter(CharacterEntity character) override;
    QCoro::Task<void> deleteCharacter(qint64 id) override;

private:
    /* Not owned: it must outlive this object and any task still running. */
    CharactersDao& m_dao;
};
