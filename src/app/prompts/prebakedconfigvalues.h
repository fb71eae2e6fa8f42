#pragma once

#include "domain/entities/systemprompttype.h"
#include "domain/services/prebaked_prompts/harborlampconfig.h"
#include "domain/services/prebaked_prompts/paprikaconfig.h"

#include <QString>
#include <QVariantMap>

// The built-in presets' configurations as the screens hold them: plain maps with the keys of
// the stored JSON form, so the option bodies can replace one field and hand the whole map
// back. Reading a map follows the stored form's rules (missing keys take their stored-JSON
// defaults, unknown toggle texts read as allowed).
namespace PrebakedConfigValues {

QVariantMap harborLampToMap(const HarborLampConfig& config);
HarborLampConfig harborLampFromMap(const QVariantMap& map);
QVariantMap paprikaToMap(const PaprikaConfig& config);
PaprikaConfig paprikaFromMap(const QVariantMap& map);

// The default configurations, as maps.
QVariantMap defaultHarborLampMap();
QVariantMap defaultPaprikaMap();

// The texts a built-in prompt stores for a configuration of its type (harborLamp or paprika).
struct BuiltTexts {
    QString preHistory;
    QString postHistory;
};
BuiltTexts buildTexts(SystemPromptType type, const QVariantMap& config);

} // namespace PrebakedConfigValues
