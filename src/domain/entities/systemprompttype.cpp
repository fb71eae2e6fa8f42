/*
 * Converts SystemPromptType to and from its stored text and gives the separate name used in JSON
 * forms; custom is the fallback in both directions.
 */
#include "systemprompttype.h"

QString systemPromptTypeStorageText(SystemPromptType type)
{
    switch (type) {
    case SystemPromptType::harborLamp:
        return QStringLiteral("harbor_lamp");
    case SystemPromptType::paprika:
        return QStringLiteral("paprika");
    case SystemPromptType::imported:
        return QStringLiteral("imported");
    // Leaving the switch here lets a value with no case share the final return with custom.
    case SystemPromptType::custom:
        break;
    }
    return QStringLiteral("custom");
}

SystemPromptType systemPromptTypeFromStorageText(const QString& text)
{
    if (text == QLatin1String("harbor_lamp"))
        return SystemPromptType::harborLamp;
    if (text == QLatin1String("paprika"))
        return SystemPromptType::paprika;
    if (text == QLatin1String("imported"))
        return SystemPromptType::imported;
    return SystemPromptType::custom;
}

// Differs from the storage text only for harborLamp. The two are not interchangeable:
// systemPromptTypeFromStorageText would read "harborLamp" as custom.
QString systemPromptTypeName(SystemPromptType type)
{
    switch (type) {
    case SystemPromptType::harborLamp:
        return QStringLiteral("harborLamp");
    case SystemPromptType::paprika:
        return QStringLiteral("paprika");
    case SystemPromptType::imported:
        return QStringLiteral("imported");
    case SystemPromptType::custom:
        break;
    }
    return QStringLiteral("custom");
}
