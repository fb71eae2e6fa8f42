/*
 * Lists the themes and converts between ids and their stored names. tryParse has no table of its
 * own: it compares the text with name() for each id in all(), so a new theme must be added to both
 * before its saved name can be read back.
 */
#include "loomwellthemeid.h"

namespace LoomwellThemeIds {

const QList<LoomwellThemeId>& all()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<LoomwellThemeId> ids { LoomwellThemeId::standard,
        LoomwellThemeId::crimsonNoir, LoomwellThemeId::midnightEmber, LoomwellThemeId::forestShadow,
        LoomwellThemeId::neonCircuit, LoomwellThemeId::hanami, LoomwellThemeId::emberSanctum,
        LoomwellThemeId::astralGrimoire };
    return ids;
}

QString name(LoomwellThemeId id)
{
    switch (id) {
    case LoomwellThemeId::standard:
        return QStringLiteral("standard");
    case LoomwellThemeId::crimsonNoir:
        return QStringLiteral("crimsonNoir");
    case LoomwellThemeId::midnightEmber:
        return QStringLiteral("midnightEmber");
    case LoomwellThemeId::forestShadow:
        return QStringLiteral("forestShadow");
    case LoomwellThemeId::neonCircuit:
        return QStringLiteral("neonCircuit");
    case LoomwellThemeId::hanami:
        return QStringLiteral("hanami");
    case LoomwellThemeId::emberSanctum:
        return QStringLiteral("emberSanctum");
    case LoomwellThemeId::astralGrimoire:
        return QStringLiteral("astralGrimoire");
    }
    // Reached only by a value that matches no case above.
    return QStringLiteral("standard");
}

std::optional<LoomwellThemeId> tryParse(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    for (LoomwellThemeId id : all()) {
        // The comparison is case-sensitive: "hanami" is found, "Hanami" is not.
        if (name(id) == *text)
            return id;
    }
    return std::nullopt;
}

} // namespace LoomwellThemeIds
