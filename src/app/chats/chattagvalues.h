#pragma once

#include "domain/entities/chattag.h"

#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ChatTagValues {

// "#aarrggbb", as QML reads a colour; empty for a tag without colour (drawn in the theme's
// primary colour).
QString colorText(const std::optional<qint64>& color);
// { tagId, name, color } as the chat screens show a tag.
QVariantMap toVariant(const ChatTag& tag);
QVariantList toVariants(const QList<ChatTag>& tags);

} // namespace ChatTagValues
