#pragma once

#include "harborlampconfig.h"

#include <QString>

// Writes the Harbor-Lamp prompt from its options.
namespace HarborLampBuilder {

// The rule blocks, joined by blank lines; the content blocks only outside safe-for-work mode.
QString buildPreHistory(const HarborLampConfig& config);
// The closing writing rules; the same for every configuration.
QString buildPostHistory();

} // namespace HarborLampBuilder
