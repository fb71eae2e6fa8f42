#pragma once

#include "data/database/livequery.h"
#include "domain/entities/lorebookentity.h"
#include "domain/entities/lorebookentryentity.h"

#include <QHash>
#include <qcoro/qcorotask.h>

#include <optional>

// Lorebooks and their entries. Editing an entry ends its activation in every chat.
class LorebookRepository {
public:
    virtual ~LorebookRepository() = default;

    virtual Watch<QList<LorebookEntity>> watchAllLorebooks() = 0;
    virtual QCoro::Task<QList<LorebookEntity>> getLorebooksForCharacter(qint64 characterId) = 0;
    // None when there is no lorebook with that id.
    virtual QCoro::Task<std::optional<LorebookEntity>> getLorebookById(qint64 id) = 0;
    virtual QCoro::Task<qint64> createLorebook(LorebookEntity lorebook) = 0;
    virtual QCoro::Task<void> updateLorebook(LorebookEntity lorebook) = 0;
    virtual QCoro::Task<void> deleteLorebook(qint64 id) = 0;
    virtual QCoro::Task<QList<LorebookEntryEntity>> getEntriesForLorebook(qint64 lorebookId) = 0;
    virtual Watch<QList<LorebookEntryEntity>> watchEntriesForLorebook(qint64 lorebookId) = 0;
    // How many entries each lorebook has, by lorebook id; a lorebook without entries is absent.
    virtual Watch<QHash<qint64, qint64>> watchEntryCounts() = 0;
    virtual QCoro::Task<qint64> createEntry(LorebookEntryEntity entry) = 0;
    // A new lorebook with all its entries, all or nothing; returns the lorebook's id.
    virtual QCoro::Task<qint64> createLorebookWithEntries(
        LorebookEntity lorebook, QList<LorebookEntryEntity> entries)
        = 0;
    virtual QCoro::Task<void> updateEntry(LorebookEntryEntity entry) = 0;
    virtual QCoro::Task<void> deleteEntry(qint64 id) = 0;
};
