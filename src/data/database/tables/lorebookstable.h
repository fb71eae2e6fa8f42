#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `lorebooks`. A book of world-information entries.
struct Lorebook {
    qint64 id = 0;
    QString name;
    QString description;
    bool isGlobal = false;
    qint64 scanDepth = 0;
    qint64 tokenBudget = 0;
    qint64 ttl = 0;
    bool recursiveScanning = false;
    std::optional<qint64> characterId;
    QDateTime createdAt;
    QDateTime updatedAt;

    static Lorebook fromStatement(const Statement& row);
    bool operator==(const Lorebook&) const = default;
};

// An insert or update of `lorebooks`: absent fields take their defaults on insert and keep
// their stored values on update.
struct LorebooksCompanion {
    Value<qint64> id;
    Value<QString> name;
    Value<QString> description;
    Value<bool> isGlobal;
    Value<qint64> scanDepth;
    Value<qint64> tokenBudget;
    Value<qint64> ttl;
    Value<bool> recursiveScanning;
    Value<std::optional<qint64>> characterId;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;

    // The insert form: exactly the columns an insert must give.
    static LorebooksCompanion insert(QString name);
    ColumnValues columnValues() const;
    bool operator==(const LorebooksCompanion&) const = default;
};

} // namespace db
