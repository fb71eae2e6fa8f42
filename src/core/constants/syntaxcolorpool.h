#pragma once

#include "core/constants/loomwellthemeid.h"

// How many colours each theme offers for syntax colouring. Index 0 is always the theme's text
// colour, so a stored index stays valid whatever the pool's colours are.
namespace SyntaxColorPool {

inline constexpr int standardSize = 8;

inline int size(LoomwellThemeId theme)
{
    switch (theme) {
    case LoomwellThemeId::standard:
    case LoomwellThemeId::crimsonNoir:
    case LoomwellThemeId::midnightEmber:
    case LoomwellThemeId::forestShadow:
    case LoomwellThemeId::neonCircuit:
    case LoomwellThemeId::hanami:
    case LoomwellThemeId::emberSanctum:
    case LoomwellThemeId::astralGrimoire:
        return standardSize;
    }
    return 0;
}

} // namespace SyntaxColorPool
