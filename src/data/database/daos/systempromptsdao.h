#pragma once

#include "data/database/livequery.h"
#include "data/database/tables/systempromptstable.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class AppDatabase;
class Connection;

// Built-in and user system prompts. At most one prompt is the default: every write that marks
// one as default clears the others in the same transaction (backed by the unique partial index
// idx_system_prompts_single_default). The static methods are the bodies of the asynchronous ones.
class SystemPromptsDao {
public:
    explicit SystemPromptsDao(AppDatabase& database);

    // The default prompt first, then the two built-in presets (harbor_lamp, paprika), then the
    // rest; most recently updated first within each group.
    QCoro::Task<QList<db::SystemPrompt>> getAllSystemPrompts();
    Watch<QList<db::SystemPrompt>> watchAllSystemPrompts();
    // Throws StateError when there is no such prompt.
    QCoro::Task<db::SystemPrompt> getSystemPromptById(qint64 id);
    QCoro::Task<std::optional<db::SystemPrompt>> getDefaultSystemPrompt();
    // `type` is the storage text of a prompt type ("custom", "harbor_lamp", ...).
    QCoro::Task<QList<db::SystemPrompt>> getSystemPromptsByType(QString type);
    // A record with isDefault = true becomes the only default.
    QCoro::Task<qint64> insertSystemPrompt(db::SystemPromptsCompanion prompt);
    // Writes the columns the record carries to the row with its id; true when a row changed.
    // With isDefault = true the record needs an id of an existing prompt (StateError
    // otherwise, nothing written) and the prompt becomes the only default.
    QCoro::Task<bool> updateSystemPrompt(db::SystemPromptsCompanion prompt);
    // Throws StateError "System prompt <id> does not exist" and leaves the old default in place.
    QCoro::Task<void> setDefaultSystemPrompt(qint64 id);
    // Chats that used the prompt keep going without one.
    QCoro::Task<int> deleteSystemPrompt(qint64 id);

    static QList<db::SystemPrompt> getAllSystemPrompts(Connection& connection);
    static db::SystemPrompt getSystemPromptById(Connection& connection, qint64 id);
    static std::optional<db::SystemPrompt> getDefaultSystemPrompt(Connection& connection);
    static QList<db::SystemPrompt> getSystemPromptsByType(
        Connection& connection, const QString& type);
    static qint64 insertSystemPrompt(
        Connection& connection, const db::SystemPromptsCompanion& prompt);
    static bool updateSystemPrompt(
        Connection& connection, const db::SystemPromptsCompanion& prompt);
    static void setDefaultSystemPrompt(Connection& connection, qint64 id);
    static int deleteSystemPrompt(Connection& connection, qint64 id);

private:
    AppDatabase& m_database;
};
