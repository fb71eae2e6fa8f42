/*
 * Converts the toggle states to their stored names and back; the two functions must use the same
 * spellings for a value to survive the round trip.
 */
#include "contenttogglestate.h"

QString contentToggleStateName(ContentToggleState state)
{
    switch (state) {
    case ContentToggleState::encouraged:
        return QStringLiteral("encouraged");
    case ContentToggleState::forbidden:
        return QStringLiteral("forbidden");
    case ContentToggleState::allowed:
        break;
    }
    return QStringLiteral("allowed");
}

ContentToggleState contentToggleStateFromName(const QString& name)
{
    if (name == QLatin1String("encouraged"))
        return ContentToggleState::encouraged;
    if (name == QLatin1String("forbidden"))
        return ContentToggleState::forbidden;
    // Matching is case-sensitive, so "Forbidden" also ends up here.
    return ContentToggleState::allowed;
}
