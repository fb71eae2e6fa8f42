/*
 * Stores lorebooks and their entries through a LorebooksDao, converting rows to entities on reads
 * and entities to records on writes. An optional second DAO tracks active entries; it comes into
 * play when an entry is edited, after the edit has been stored. Entry counts are passed on as the
 * DAO delivers them.
 */
#include "lorebookrepositoryimpl.h"

#include "data/database/daos/activelorebookentriesdao.h"
#include "data/database/daos/lorebooksdao.h"
#include "entityconversions.h"

using namespace EntityConversions;

LorebookRepositoryImpl::LorebookRepositoryImpl(
    LorebooksDao& dao, ActiveLorebookEntriesDao& activeEntries)
    : m_dao(dao)
    , m_activeEntries(&activeEntries)
{
}

// Leaves m_activeEntries at its null default, which makes updateEntry skip the clearing step.
LorebookRepositoryImpl::LorebookRepositoryImpl(LorebooksDao& dao)
    : m_dao(dao)
{
}

Watch<QList<LorebookEntity>> LorebookRepositoryImpl::watchAllLorebooks()
{
    return mapWatch(m_dao.watchAllLorebooks(), &toEntities<db::Lorebook>);
}

QCoro::Task<QList<LorebookEntity>> LorebookRepositoryImpl::getLorebooksForCharacter(
    qint64 characterId)
{
    co_return toEntities(co_await m_dao.getLorebooksForCharacter(characterId));
}

QCoro::Task<std::optional<LorebookEntity>> LorebookRepositoryImpl::getLorebookById(qint64 id)
{
    // Lorebooks are few; the whole list is read rather than adding a query of its own.
    const QList<db::Lorebook> rows = co_await m_dao.getAllLorebooks();
    // An unknown id runs through the whole list and gives nullopt, so callers must test the
    // result.
    for (const db::Lorebook& row : rows) {
        if (row.id == id)
            co_return toEntity(row);
    }
    co_return std::nullopt;
}

QCoro::Task<qint64> LorebookRepositoryImpl::createLorebook(LorebookEntity lorebook)
{
    co_return co_await m_dao.insertLorebook(toNewRow(lorebook));
}

QCoro::Task<void> LorebookRepositoryImpl::updateLorebook(LorebookEntity lorebook)
{
    co_await m_dao.updateLorebook(toUpdatedRow(lorebook));
}

QCoro::Task<void> LorebookRepositoryImpl::deleteLorebook(qint64 id)
{
    co_await m_dao.deleteLorebook(id);
}

QCoro::Task<QList<LorebookEntryEntity>> LorebookRepositoryImpl::getEntriesForLorebook(
    qint64 lorebookId)
{
    co_return toEntities(co_await m_dao.getEntriesForLorebook(lorebookId));
}

Watch<QList<LorebookEntryEntity>> LorebookRepositoryImpl::watchEntriesForLorebook(qint64 lorebookId)
{
    return mapWatch(m_dao.watchEntriesForLorebook(lorebookId), &toEntities<db::LorebookEntry>);
}

Watch<QHash<qint64, qint64>> LorebookRepositoryImpl::watchEntryCounts()
{
    return m_dao.watchEntryCounts();
}

QCoro::Task<qint64> LorebookRepositoryImpl::createEntry(LorebookEntryEntity entry)
{
    co_return co_await m_dao.insertEntry(toNewRow(entry));
}

QCoro::Task<qint64> LorebookRepositoryImpl::createLorebookWithEntries(
    LorebookEntity lorebook, QList<LorebookEntryEntity> entries)
{
    // Each row keeps the lorebookId its entity held, although the new book has no id before the
    // insert. Book and entries are handed over in a single DAO call, so this method never creates
    // the book first and the entries in a second step.
    QList<db::LorebookEntriesCompanion> rows;
    rows.reserve(entries.size());
    for (const LorebookEntryEntity& entry : entries)
        rows.append(toNewRow(entry));
    co_return co_await m_dao.insertLorebookWithEntries(toNewRow(lorebook), std::move(rows));
}

QCoro::Task<void> LorebookRepositoryImpl::updateEntry(LorebookEntryEntity entry)
{
    // The order matters: if storing throws, the activations are left untouched. The entry is a
    // by-value parameter, so its id is still valid after this suspension.
    co_await m_dao.updateEntry(toUpdatedRow(entry));
    // An edited entry must be matched afresh, not stay active with its old text.
    if (m_activeEntries)
        co_await m_activeEntries->clearForEntry(entry.id());
}

QCoro::Task<void> LorebookRepositoryImpl::deleteEntry(qint64 id)
{
    co_await m_dao.deleteEntry(id);
}
