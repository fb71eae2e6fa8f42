#pragma once

#include "data/database/livequery.h"
#include "domain/entities/systempromptentity.h"

#include <qcoro/qcorotask.h>

#include <optional>

// System prompts, listed default first, then the two built-in presets, then the most recently
// updated.
class SystemPromptRepository {
public:
    virtual ~SystemPromptRepository() = default;

    virtual QCoro::Task<QList<SystemPromptEntity>> getAllSystemPrompts() = 0;
    virtual Watch<QList<SystemPromptEntity>> watchAllSystemPrompts() = 0;
    virtual QCoro::Task<SystemPromptEntity> getSystemPromptById(qint64 id) = 0;
    virtual QCoro::Task<std::optional<SystemPromptEntity>> getDefaultSystemPrompt() = 0;
    virtual QCoro::Task<QList<SystemPromptEntity>> getSystemPromptsByType(SystemPromptType type)
        = 0;
    virtual QCoro::Task<qint64> createSystemPrompt(SystemPromptEntity prompt) = 0;
    virtual QCoro::Task<void> updateSystemPrompt(SystemPromptEntity prompt) = 0;
    virtual QCoro::Task<void> setDefaultSystemPrompt(qint64 id) = 0;
    virtual QCoro::Task<void> deleteSystemPrompt(qint64 id) = 0;
    // Creates each built-in prompt (Harbor-Lamp, Paprika) that has no prompt of its type, from
    // the default configuration; a newly created Harbor-Lamp becomes the default prompt. A
    // renamed built-in prompt is left alone; a deleted one comes back.
    virtual QCoro::Task<void> ensurePrebakedPromptsExist() = 0;
    // ensurePrebakedPromptsExist the first time it is asked for on this store; later calls
    // return at once, so a built-in prompt deleted during a run stays gone until the next one.
    // A failed run is tried again on the next call.
    virtual QCoro::Task<void> ensurePrebakedPromptsExistOnce() = 0;
};
