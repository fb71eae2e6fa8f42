/*
 * Passes each character request to one DAO and converts at the boundary: entities become update
 * records on the way in, rows become entities on the way out. One-off reads and writes are
 * coroutines that suspend on the DAO, while the watch methods return streams directly.
 */
#include "characterrepositoryimpl.h"

#include "data/database/daos/charactersdao.h"
#include "entityconversions.h"

using namespace EntityConversions;

CharacterRepositoryImpl::CharacterRepositoryImpl(CharactersDao& dao)
    : m_dao(dao)
{
}

QCoro::Task<QList<CharacterEntity>> CharacterRepositoryImpl::getAllCharacters()
{
    co_return toEntities(co_await m_dao.getAllCharacters());
}

Watch<QList<CharacterEntity>> CharacterRepositoryImpl::watchAllCharacters()
{
    return mapWatch(m_dao.watchAllCharacters(), &toEntities<db::Character>);
}

QCoro::Task<CharacterEntity> CharacterRepositoryImpl::getCharacterById(qint64 id)
{
    co_return toEntity(co_await m_dao.getCharacterById(id));
}

Watch<CharacterEntity> CharacterRepositoryImpl::watchCharacterById(qint64 id)
{
    // The lambda picks the overload: `toEntity` exists for many row types, so its bare name would
    // be ambiguous here.
    return mapWatch(
        m_dao.watchCharacterById(id), [](const db::Character& row) { return toEntity(row); });
}

Watch<QHash<qint64, QDateTime>> CharacterRepositoryImpl::watchLastChatted()
{
    return m_dao.watchLastChatted();
}

QCoro::Task<qint64> CharacterRepositoryImpl::createCharacter(CharacterEntity character)
{
    co_return co_await m_dao.insertCharacter(toNewRow(character));
}

QCoro::Task<CreatedCharacter> CharacterRepositoryImpl::createCharacterWithLorebook(
    CharacterEntity character, std::optional<LorebookEntity> lorebook,
    QList<LorebookEntryEntity> entries)
{
    // Stays empty without a lorebook, and `entries` is then ignored: three entries with no
    // lorebook write none of them.
    std::optional<CardLorebookRows> rows;
    if (lorebook) {
        rows.emplace();
        rows->lorebook = toNewRow(*lorebook);
        rows->entries.reserve(entries.size());
        for (const LorebookEntryEntity& entry : entries)
            rows->entries.append(toNewRow(entry));
    }
    const StoredCard stored
        = co_await m_dao.insertCharacterWithLorebook(toNewRow(character), std::move(rows));
    // A lorebook error reported by the DAO is handed on in the result beside the ids, so callers
    // must look at it.
    co_return CreatedCharacter { stored.characterId, stored.lorebookId, stored.lorebookError };
}

QCoro::Task<void> CharacterRepositoryImpl::updateCharacter(CharacterEntity character)
{
    co_await m_dao.updateCharacter(toUpdatedRow(character));
}

QCoro::Task<void> CharacterRepositoryImpl::deleteCharacter(qint64 id)
{
    co_await m_dao.deleteCharacter(id);
}
