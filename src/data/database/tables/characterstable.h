#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `characters`. One imported or created character card.
struct Character {
    qint64 id = 0;
    QString name;
    QString description;
    QString personality;
    QString scenario;
    QString firstMessage;
    QString exampleDialogs;
    QString systemPrompt;
    QString postHistoryInstructions;
    QString creatorNotes;
    QString tags;
    std::optional<QString> avatarPath;
    std::optional<QString> sourceJson;
    QDateTime createdAt;
    QDateTime importedAt;

    static Character fromStatement(const Statement& row);
    bool operator==(const Character&) const = default;
};

// An insert or update of `characters`: absent fields take their defaults on insert and keep
// their stored values on update.
struct CharactersCompanion {
    Value<qint64> id;
    Value<QString> name;
    Value<QString> description;
    Value<QString> personality;
    Value<QString> scenario;
    Value<QString> firstMessage;
    Value<QString> exampleDialogs;
    Value<QString> systemPrompt;
    Value<QString> postHistoryInstructions;
    Value<QString> creatorNotes;
    Value<QString> tags;
    Value<std::optional<QString>> avatarPath;
    Value<std::optional<QString>> sourceJson;
    Value<QDateTime> createdAt;
    Value<QDateTime> importedAt;

    // The insert form: exactly the columns an insert must give.
    static CharactersCompanion insert(QString name);
    ColumnValues columnValues() const;
    bool operator==(const CharactersCompanion&) const = default;
};

} // namespace db
