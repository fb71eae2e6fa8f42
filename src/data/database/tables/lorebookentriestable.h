#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `lorebook_entries`. One keyword-activated entry of a lorebook. `keys` and
// `secondaryKeys` hold JSON arrays of texts.
struct LorebookEntry {
    qint64 id = 0;
    qint64 lorebookId = 0;
    QString name;
    QString keys;
    QString secondaryKeys;
    QString content;
    bool isEnabled = false;
    qint64 insertionOrder = 0;
    qint64 priority = 0;
    bool caseSensitive = false;
    bool selective = false;
    bool constant = false;
    QString position;
    QDateTime createdAt;

    static LorebookEntry fromStatement(const Statement& row);
    bool operator==(const LorebookEntry&) const = default;
};

// An insert or update of `lorebook_entries`: absent fields take their defaults on insert and keep
// their stored values on update.
struct LorebookEntriesCompanion {
    Value<qint64> id;
    Value<qint64> lorebookId;
    Value<QString> name;
    Value<QString> keys;
    Value<QString> secondaryKeys;
    Value<QString> content;
    Value<bool> isEnabled;
    Value<qint64> insertionOrder;
    Value<qint64> priority;
    Value<bool> caseSensitive;
    Value<bool> selective;
    Value<bool> constant;
    Value<QString> position;
    Value<QDateTime> createdAt;

    // The insert form: exactly the columns an insert must give.
    static LorebookEntriesCompanion insert(qint64 lorebookId, QString keys, QString content);
    ColumnValues columnValues() const;
    bool operator==(const LorebookEntriesCompanion&) const = default;
};

} // namespace db
