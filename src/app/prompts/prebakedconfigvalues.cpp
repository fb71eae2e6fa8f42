/*
 * Converts the two prompt configurations between their records and the variant maps that pages
 * edit, going through JSON so both sides share the same keys. The default maps come from
 * default-constructed records, and buildTexts() turns an edited map back into a record before
 * building the prompt texts.
 */
#include "app/prompts/prebakedconfigvalues.h"

#include "domain/services/prebaked_prompts/harborlampbuilder.h"
#include "domain/services/prebaked_prompts/paprikabuilder.h"

#include <QJsonObject>

namespace PrebakedConfigValues {

QVariantMap harborLampToMap(const HarborLampConfig& config)
{
    return config.toJson().toVariantMap();
}

HarborLampConfig harborLampFromMap(const QVariantMap& map)
{
    return HarborLampConfig::fromJson(QJsonObject::fromVariantMap(map));
}

QVariantMap paprikaToMap(const PaprikaConfig& config)
{
    return config.toJson().toVariantMap();
}

PaprikaConfig paprikaFromMap(const QVariantMap& map)
{
    return PaprikaConfig::fromJson(QJsonObject::fromVariantMap(map));
}

QVariantMap defaultHarborLampMap()
{
    return harborLampToMap(HarborLampConfig());
}

QVariantMap defaultPaprikaMap()
{
    return paprikaToMap(PaprikaConfig());
}

BuiltTexts buildTexts(SystemPromptType type, const QVariantMap& config)
{
    // Every type other than paprika takes the path below and has its map read as a harborLamp
    // configuration, so a new type needs its own branch here.
    if (type == SystemPromptType::paprika) {
        const PaprikaConfig paprika = paprikaFromMap(config);
        return { PaprikaBuilder::buildPreHistory(paprika),
            PaprikaBuilder::buildPostHistory(paprika) };
    }
    // Only the first text depends on the configuration; the post-history text is the same for any
    // map.
    return { HarborLampBuilder::buildPreHistory(harborLampFromMap(config)),
        HarborLampBuilder::buildPostHistory() };
}

} // namespace PrebakedConfigValues
