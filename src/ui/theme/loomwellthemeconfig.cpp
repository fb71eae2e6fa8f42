/*
 * Turns each theme effect enum into its string by using the enum value as an index into a table of
 * names. Every table must therefore keep the order of its enum in the header.
 */
#include "loomwellthemeconfig.h"

namespace {

template <std::size_t N> QString nameAt(const char* const (&names)[N], auto value)
{
    // A negative value becomes a huge index here, so one bounds check covers both ends. With five
    // names, 3 gives the fourth name and 5 gives an empty string.
    const auto index = static_cast<std::size_t>(value);
    return index < N ? QString::fromLatin1(names[index]) : QString();
}

} // namespace

QString enumName(ThemeBackgroundType value)
{
    static const char* const names[]
        = { "none", "scanLines", "sakuraPetals", "candleFlicker", "nebula" };
    return nameAt(names, value);
}

QString enumName(ThemeMessageAnimation value)
{
    static const char* const names[]
        = { "fadeSlide", "digitalDecode", "brushStroke", "candlelightReveal", "arcaneManifest" };
    return nameAt(names, value);
}

QString enumName(ThemeTypingIndicator value)
{
    static const char* const names[]
        = { "bounceDots", "scanCursor", "sakuraPetals", "flame", "orbitingDots" };
    return nameAt(names, value);
}

QString enumName(ThemePageTransition value)
{
    static const char* const names[]
        = { "fadeThrough", "glitchSlide", "paperSlide", "curtainFade", "portalWipe" };
    return nameAt(names, value);
}

QString enumName(ThemeStreamingCursor value)
{
    static const char* const names[]
        = { "bar", "blockCyan", "pulsePink", "flameFlicker", "orbPulse" };
    return nameAt(names, value);
}
