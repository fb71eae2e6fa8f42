/*
 * Declares the lorebook repository, which implements the domain interface for books and their
 * entries and can be built with or without a DAO for active entries.
 */
#pragma once

#include "domain/repositories/lorebookrepository.h"

class LorebooksDao;
class ActiveLorebookEntriesDao;

class LorebookRepositoryImpl : public LorebookRepository {
public:
    // Both DAOs are only borrowed and must outlive the repository and its running tasks.
    LorebookRepositoryImpl(LorebooksDao& dao, ActiveLorebookEntriesDao& activeEntries);

    // Without an active-entries store, editing an entry leaves its activations alone.
    explicit LorebookRepositoryImpl(LorebooksDao& dao);
    Watch<QList<LorebookEntity>> watchAllLorebooks() override;
    QCoro::Task<QList<LorebookEntity>> getLorebooksForCharacter(qint64 characterId) override;
    QCoro::Task<std::optional<LorebookEntity>> getLorebookById(qint64 id) override;
    QCoro::Task<qint64> createLorebook(LorebookEntity lorebook) override;
    QCoro::Task<void> updateLorebook(LorebookEntity lorebook) override;
    QCoro::Task<void> deleteLorebook(qint64 id) override;
    QCoro::Task<QList<LorebookEntryEntity>> getEntriesForLorebook(qint64 lorebookId) override;
    Watch<QList<LorebookEntryEntity>> watchEntriesForLorebook(qint64 lorebookId) override;
    Watch<QHash<qint64, qint64>> watchEntryCounts() override;
    QCoro::Task<qint64> createEntry(LorebookEntryEntity entry) override;
    QCoro::Task<qint64> createLorebookWithEntries(
        LorebookEntity lorebook, QList<LorebookEntryEntity> entries) override;
    QCoro::Task<void> updateEntry(LorebookEntryEntity entry) override;
    QCoro::Task<void> deleteEntry(qint64 id) override;

private:
    LorebooksDao& m_dao;
    // A pointer rather than a reference because it may be absent: it is null after the
    // one-argument constructor, so each use needs a null test. It is set during construction and
    // not changed afterwards.
    ActiveLorebookEntriesDao* m_activeEntries = nullptr;
};
