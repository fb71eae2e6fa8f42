/*
 * Implements the colour state as a value: changes go through copyWith, which builds a new state,
 * and the theme maps travel to and from storage as JSON text. Decoding sends each index through
 * clampIndex, so a stored index outside the theme's pool cannot get in that way.
 */
#include "app/settings/syntaxcolorstate.h"

#include "core/constants/syntaxcolorpool.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

SyntaxColorState SyntaxColorState::copyWith(
    std::optional<bool> enabled, std::optional<Mappings> mappings) const
{
    // An absent argument keeps the present value, so the switch and the maps can be changed
    // separately.
    return SyntaxColorState(
        enabled.value_or(m_enabled), mappings ? std::move(*mappings) : m_mappings);
}

SyntaxColorState::Mapping SyntaxColorState::mappingFor(LoomwellThemeId theme) const
{
    const auto it = m_mappings.constFind(theme);
    if (it != m_mappings.cend())
        return *it;
    Mapping defaults;
    for (SyntaxCategory category : SyntaxCategories::all())
        defaults.insert(category, 0);
    return defaults;
}

bool SyntaxColorState::hasActiveMapping(LoomwellThemeId theme) const
{
    const auto it = m_mappings.constFind(theme);
    if (it == m_mappings.cend())
        return false;
    // A map holding only zeros counts as inactive, just like a missing one.
    return std::any_of(it->cbegin(), it->cend(), [](int index) { return index != 0; });
}

int SyntaxColorState::clampIndex(LoomwellThemeId theme, int index)
{
    const int size = SyntaxColorPool::size(theme);
    // Returns early because std::clamp needs its upper bound to be no smaller than the lower, and
    // an empty pool would give -1.
    if (size <= 0)
        return 0;
    return std::clamp(index, 0, size - 1);
}

QString SyntaxColorState::encodeMappings(const Mappings& mappings)
{
    QJsonObject themes;
    for (auto theme = mappings.cbegin(); theme != mappings.cend(); ++theme) {
        QJsonObject categories;
        for (auto category = theme->cbegin(); category != theme->cend(); ++category)
            categories.insert(SyntaxCategories::name(category.key()), category.value());
        themes.insert(LoomwellThemeIds::name(theme.key()), categories);
    }
    return QString::fromUtf8(QJsonDocument(themes).toJson(QJsonDocument::Compact));
}

SyntaxColorState::Mappings SyntaxColorState::decodeMappings(const QString& text)
{
    Mappings mappings;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // Text that does not parse gives a null document, which ends here as well, with no mappings.
    if (!document.isObject())
        return mappings;
    const QJsonObject themes = document.object();
    for (auto entry = themes.constBegin(); entry != themes.constEnd(); ++entry) {
        const std::optional<LoomwellThemeId> theme = LoomwellThemeIds::tryParse(entry.key());
        if (!theme || !entry.value().isObject())
            continue;
        Mapping mapping;
        const QJsonObject categories = entry.value().toObject();
        for (auto item = categories.constBegin(); item != categories.constEnd(); ++item) {
            const std::optional<SyntaxCategory> category = SyntaxCategories::tryParse(item.key());
            if (!category || !item.value().isDouble())
                continue;
            const double number = item.value().toDouble();
            // NaN fails the first test, since it equals nothing, and infinity the second; 2.0
            // passes and 2.5 is skipped.
            if (number != std::trunc(number) || !std::isfinite(number))
                continue;
            // Converting a double beyond the range of int is undefined, so the number is narrowed
            // first. 1e12 becomes 1000000 and then the pool's last index; -7 becomes -1 and then
            // 0.
            const double bounded = std::clamp(number, -1.0, 1e6);
            mapping.insert(*category, clampIndex(*theme, static_cast<int>(bounded)));
        }
        // Stored even when no category was usable, so mappingFor can return an empty map for this
        // theme and readers need a default of 0.
        mappings.insert(*theme, mapping);
    }
    return mappings;
}
