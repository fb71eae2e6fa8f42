#pragma once

#include "paprikaconfig.h"

#include <QString>

// Writes the Paprika prompt from its options. An option key outside its list falls back to the
// first choice of the configuration screen, so a hand-edited or newer configuration still
// gives a complete prompt.
namespace PaprikaBuilder {

// The role block, then the numbered instructions.
QString buildPreHistory(const PaprikaConfig& config);
// The output format, the task (with the reply length) and the closing reminder.
QString buildPostHistory(const PaprikaConfig& config);

} // namespace PaprikaBuilder
