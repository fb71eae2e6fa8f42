/*
 * Builds the fixed list of API providers and looks entries up in it. The addresses come from the
 * endpoint constants, while ids, names and descriptions are written here. Both functions work on
 * the same list, so an id that byId() finds is one that all() offers.
 */
#include "providerpresets.h"

#include "providerendpoints.h"

namespace ProviderPresets {

const QList<ProviderPreset>& all()
{
    using namespace ProviderEndpoints;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls build nothing. Fields left out of an entry keep their defaults: only
    // DeepSeek names a reasoning parameter, and the custom entry has neither base URL nor key
    // page. The initializers must follow the order of the struct's fields, or the code does not
    // compile.
    static const QList<ProviderPreset> presets {
        {
            .id = QStringLiteral("openrouter"),
            .name = QStringLiteral("OpenRouter"),
            .description = QStringLiteral("One API key, hundreds of models. Includes Anthropic, "
                                          "Google, Meta, and more. A great all-in-one starting "
                                          "point."),
            .baseUrl = QString::fromLatin1(openRouterBaseUrl),
            .keyPage = QString::fromLatin1(openRouterKeyPage),
        },
        {
            .id = QStringLiteral("deepseek"),
            .name = QStringLiteral("DeepSeek"),
            .description = QStringLiteral("High-quality open models at very competitive prices. "
                                          "Great for both chat and roleplay."),
            .baseUrl = QString::fromLatin1(deepSeekBaseUrl),
            .keyPage = QString::fromLatin1(deepSeekKeyPage),
            .reasoningParameter = QStringLiteral("include_reasoning"),
        },
        {
            .id = QStringLiteral("zai"),
            .name = QStringLiteral("Z.ai"),
            .description = QStringLiteral("Fast, affordable AI with a focus on creative tasks. "
                                          "Their coding plan works great for roleplay too."),
            .baseUrl = QString::fromLatin1(zaiBaseUrl),
            .keyPage = QString::fromLatin1(zaiKeyPage),
        },
        {
            .id = QStringLiteral("nanogpt"),
            .name = QStringLiteral("NanoGPT"),
            .description = QStringLiteral("Pay-as-you-go AI without subscriptions. Simple "
                                          "pricing, many models available."),
            .baseUrl = QString::fromLatin1(nanoGptBaseUrl),
            .keyPage = QString::fromLatin1(nanoGptKeyPage),
        },
        {
            .id = QStringLiteral("openai"),
            .name = QStringLiteral("OpenAI"),
            .description = QStringLiteral("The makers of ChatGPT. While GPT models are powerful, "
                                          "they tend to be more restrictive for creative "
                                          "roleplay than other providers."),
            .baseUrl = QString::fromLatin1(openAiBaseUrl),
            .keyPage = QString::fromLatin1(openAiKeyPage),
        },
        {
            .id = QStringLiteral("custom"),
            .name = QStringLiteral("Custom Endpoint"),
            .description = QStringLiteral("Any service that speaks the OpenAI API format."),
        },
    };
    return presets;
}

std::optional<ProviderPreset> byId(const QString& id)
{
    // A linear scan is enough for six entries. The match is returned as a copy, so a caller that
    // changes it leaves the shared list alone.
    for (const ProviderPreset& preset : all()) {
        if (preset.id == id)
            return preset;
    }
    return std::nullopt;
}

} // namespace ProviderPresets
