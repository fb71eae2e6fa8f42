#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `settings`. One key of the settings store; `value` is JSON text.
struct Setting {
    qint64 id = 0;
    QString key;
    QString value;
    QDateTime updatedAt;

    static Setting fromStatement(const Statement& row);
    bool operator==(const Setting&) const = default;
};

// An insert or update of `settings`: absent fields take their defaults on insert and keep
// their stored values on update.
struct SettingsCompanion {
    Value<qint64> id;
    Value<QString> key;
    Value<QString> value;
    Value<QDateTime> updatedAt;

    // The insert form: exactly the columns an insert must give.
    static SettingsCompanion insert(QString key, QString value);
    ColumnValues columnValues() const;
    bool operator==(const SettingsCompanion&) const = default;
};

} // namespace db
