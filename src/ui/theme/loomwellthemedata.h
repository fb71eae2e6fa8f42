#pragma once

#include "core/constants/loomwellthemeid.h"
#include "loomwellthemeconfig.h"
#include "themepalette.h"

#include <QList>
#include <QString>

#include <array>

// One entry of a theme's syntax colour pool: index 0 is the theme's text colour.
struct SyntaxPoolColor {
    quint32 color;
    const char* name;
};

// One theme of the catalogue: its palette, its configuration and its syntax colour pool.
struct LoomwellThemeData {
    LoomwellThemeId id;
    const char* displayName;
    ThemePalette palette;
    LoomwellThemeConfig config;
    std::array<SyntaxPoolColor, 8> syntaxPool;

    static const LoomwellThemeData& fromId(LoomwellThemeId id);
    static std::optional<LoomwellThemeId> tryParseId(const std::optional<QString>& name)
    {
        return LoomwellThemeIds::tryParse(name);
    }
};
