#pragma once

#include <QtGlobal>

// The values the lorebook settings sliders offer. Imported books are brought into these ranges
// so that every stored lorebook is one the screens can show and the matcher can use.
namespace LorebookRanges {

constexpr qint64 minScanDepth = 1;
constexpr qint64 maxScanDepth = 10;
constexpr qint64 minTokenBudget = 500;
constexpr qint64 maxTokenBudget = 10000;

} // namespace LorebookRanges
