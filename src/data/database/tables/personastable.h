#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `personas`. The user's self-descriptions.
struct Persona {
    qint64 id = 0;
    QString name;
    QString description;
    std::optional<QString> avatarPath;
    bool isDefault = false;
    QDateTime createdAt;

    static Persona fromStatement(const Statement& row);
    bool operator==(const Persona&) const = default;
};

// An insert or update of `personas`: absent fields take their defaults on insert and keep
// their stored values on update.
struct PersonasCompanion {
    Value<qint64> id;
    Value<QString> name;
    Value<QString> description;
    Value<std::optional<QString>> avatarPath;
    Value<bool> isDefault;
    Value<QDateTime> createdAt;

    // The insert form: exactly the columns an insert must give.
    static PersonasCompanion insert(QString name);
    ColumnValues columnValues() const;
    bool operator==(const PersonasCompanion&) const = default;
};

} // namespace db
