/*
 * Turns tags into the value maps that QML reads.
 */
#include "app/chats/chattagvalues.h"

namespace ChatTagValues {

QString colorText(const std::optional<qint64>& color)
{
    // The cast keeps the low 32 bits, and zero padding to eight hex digits keeps the alpha pair:
    // 0x00ff8000 becomes "#00ff8000".
    return color ? QStringLiteral("#%1").arg(quint32(*color), 8, 16, QLatin1Char('0')) : QString();
}

QVariantMap toVariant(const ChatTag& tag)
{
    return { { QStringLiteral("tagId"), tag.id() }, { QStringLiteral("name"), tag.name() },
        { QStringLiteral("color"), colorText(tag.color()) } };
}

QVariantList toVariants(const QList<ChatTag>& tags)
{
    QVariantList shown;
    shown.reserve(tags.size());
    for (const ChatTag& tag : tags)
        shown.append(toVariant(tag));
    return shown;
}

} // namespace ChatTagValues
