#pragma once

#include <QString>

// What kind of system prompt a row is. The storage texts live in `system_prompts.type`.
enum class SystemPromptType {
    harborLamp,
    paprika,
    custom,
    imported,
};

// "harbor_lamp", "paprika", "custom", "imported".
QString systemPromptTypeStorageText(SystemPromptType type);
// Every text that is not one of the other three, "custom" included, reads as custom.
SystemPromptType systemPromptTypeFromStorageText(const QString& text);
// The value's name as used in JSON forms: "harborLamp", "paprika", "custom", "imported".
QString systemPromptTypeName(SystemPromptType type);
