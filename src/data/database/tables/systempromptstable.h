#pragma once

#include "data/database/statement.h"
#include "value.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace db {

// A row of `system_prompts`. Built-in and user system prompts.
struct SystemPrompt {
    qint64 id = 0;
    QString name;
    QString content;
    QString type;
    QString preHistoryContent;
    QString postHistoryContent;
    std::optional<QString> configJson;
    std::optional<QString> sourceFile;
    bool isDefault = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    static SystemPrompt fromStatement(const Statement& row);
    bool operator==(const SystemPrompt&) const = default;
};

// An insert or update of `system_prompts`: absent fields take their defaults on insert and keep
// their stored values on update.
struct SystemPromptsCompanion {
    Value<qint64> id;
    Value<QString> name;
    Value<QString> content;
    Value<QString> type;
    Value<QString> preHistoryContent;
    Value<QString> postHistoryContent;
    Value<std::optional<QString>> configJson;
    Value<std::optional<QString>> sourceFile;
    Value<bool> isDefault;
    Value<QDateTime> createdAt;
    Value<QDateTime> updatedAt;

    // The insert form: exactly the columns an insert must give.
    static SystemPromptsCompanion insert(QString name, QString content);
    ColumnValues columnValues() const;
    bool operator==(const SystemPromptsCompanion&) const = default;
};

} // namespace db
