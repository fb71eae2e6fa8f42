#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The eight themes, in catalogue order. The enum name is what the `theme_id` setting stores.
enum class LoomwellThemeId {
    standard,
    crimsonNoir,
    midnightEmber,
    forestShadow,
    neonCircuit,
    hanami,
    emberSanctum,
    astralGrimoire,
};

namespace LoomwellThemeIds {

const QList<LoomwellThemeId>& all();
QString name(LoomwellThemeId id);
// The id whose name equals `name` exactly; none for anything else.
std::optional<LoomwellThemeId> tryParse(const std::optional<QString>& name);

} // namespace LoomwellThemeIds
