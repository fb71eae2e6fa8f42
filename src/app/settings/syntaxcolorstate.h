#pragma once

#include "core/constants/loomwellthemeid.h"
#include "core/utils/syntaxcategory.h"

#include <QMap>
#include <QString>

#include <optional>

// Whether messages are syntax-coloured, and per theme the colour index chosen for each
// category. An index points into the theme's colour pool; 0 is the theme's text colour.
class SyntaxColorState {
public:
    using Mapping = QMap<SyntaxCategory, int>;
    using Mappings = QMap<LoomwellThemeId, Mapping>;

    SyntaxColorState() = default;
    SyntaxColorState(bool enabled, Mappings mappings)
        : m_enabled(enabled)
        , m_mappings(std::move(mappings))
    {
    }

    bool enabled() const { return m_enabled; }
    const Mappings& mappings() const { return m_mappings; }

    SyntaxColorState copyWith(
        std::optional<bool> enabled, std::optional<Mappings> mappings = std::nullopt) const;
    // The theme's map; a theme never customised gives index 0 to every category.
    Mapping mappingFor(LoomwellThemeId theme) const;
    // True when the theme has a map with at least one index other than 0.
    bool hasActiveMapping(LoomwellThemeId theme) const;

    bool operator==(const SyntaxColorState&) const = default;

    // The stored text: a JSON object of theme names to objects of category names to indexes.
    static QString encodeMappings(const Mappings& mappings);
    // Lenient: unknown themes and categories, non-integer indexes and anything that is not an
    // object are skipped; indexes are clamped to the theme's pool.
    static Mappings decodeMappings(const QString& text);
    // 0 … pool size − 1, or 0 when the theme has no pool.
    static int clampIndex(LoomwellThemeId theme, int index);

private:
    bool m_enabled = false;
    Mappings m_mappings;
};
