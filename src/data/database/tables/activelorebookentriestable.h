#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `active_lorebook_entries`. A lorebook entry kept alive in a chat for a number of turns.
struct ActiveLorebookEntry {
    qint64 id = 0;
    qint64 chatId = 0;
    qint64 lorebookEntryId = 0;
    qint64 activatedAtMessageIndex = 0;
    qint64 remainingTtl = 0;
    QDateTime activatedAt;

    static ActiveLorebookEntry fromStatement(const Statement& row);
    bool operator==(const ActiveLorebookEntry&) const = default;
};

// An insert or update of `active_lorebook_entries`: absent fields take their defaults on insert and
// keep their stored values on update.
struct ActiveLorebookEntriesCompanion {
    Value<qint64> id;
    Value<qint64> chatId;
    Value<qint64> lorebookEntryId;
    Value<qint64> activatedAtMessageIndex;
    Value<qint64> remainingTtl;
    Value<QDateTime> activatedAt;

    // The insert form: exactly the columns an insert must give.
    static ActiveLorebookEntriesCompanion insert(
        qint64 chatId, qint64 lorebookEntryId, qint64 activatedAtMessageIndex, qint64 remainingTtl);
    ColumnValues columnValues() const;
    bool operator==(const ActiveLorebookEntriesCompanion&) const = default;
};

} // namespace db
