#pragma once

#include <QList>
#include <QString>

#include <optional>

// What a piece of message text is, for syntax colouring. The enum names are what the stored
// colour mappings use as keys.
enum class SyntaxCategory {
    dialogue,
    action,
    boldEmphasis,
    plain,
};

namespace SyntaxCategories {

inline const QList<SyntaxCategory>& all()
{
    static const QList<SyntaxCategory> categories { SyntaxCategory::dialogue,
        SyntaxCategory::action, SyntaxCategory::boldEmphasis, SyntaxCategory::plain };
    return categories;
}

inline QString name(SyntaxCategory category)
{
    switch (category) {
    case SyntaxCategory::dialogue:
        return QStringLiteral("dialogue");
    case SyntaxCategory::action:
        return QStringLiteral("action");
    case SyntaxCategory::boldEmphasis:
        return QStringLiteral("boldEmphasis");
    case SyntaxCategory::plain:
        return QStringLiteral("plain");
    }
    return {};
}

// The category whose name equals `name` exactly; none for anything else.
inline std::optional<SyntaxCategory> tryParse(const QString& name)
{
    for (SyntaxCategory category : all()) {
        if (SyntaxCategories::name(category) == name)
            return category;
    }
    return std::nullopt;
}

} // namespace SyntaxCategories
