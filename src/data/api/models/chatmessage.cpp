/*
 * Writes both keys of a message, even when their text is empty.
 */
#include "chatmessage.h"

QJsonObject ChatMessage::toJson() const
{
    return { { QStringLiteral("role"), role }, { QStringLiteral("content"), content } };
}
