/*
 * Swaps placeholders for names in two passes, so a {{user}} inside the character's name is
 * replaced as well.
 */
#include "core/extensions/stringx.h"

namespace StringX {

QString replacePlaceholders(
    const QString& text, const QString& characterName, const QString& userName)
{
    QString result = text;
    result.replace(QStringLiteral("{{char}}"), characterName, Qt::CaseInsensitive);
    result.replace(QStringLiteral("{{user}}"), userName, Qt::CaseInsensitive);
    return result;
}

} // namespace StringX
