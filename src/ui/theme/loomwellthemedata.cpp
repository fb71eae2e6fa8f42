/*
 * Holds the catalogue of eight built-in themes and looks them up by id. The table is built once,
 * on the first lookup, and is read-only afterwards, so callers share references into it instead of
 * copying. Each entry joins a palette, a configuration and a pool of named syntax colours. The
 * first four themes share one plain configuration; the other four spell out their own shapes and
 * effects. Options left out stay absent, and Theme supplies the fallback when it is asked for
 * them.
 */
#include "loomwellthemedata.h"

namespace {

using enum ThemeBackgroundType;

// Returns a fresh configuration by value, so each of the four themes using it owns its own. A
// change here alters all four at once; to change just one, give that entry a configuration of its
// own.
LoomwellThemeConfig classicConfig()
{
    // The members not named keep the defaults from the struct: radius 16, tail radius 4, filled
    // bubbles, no background effect and no shimmer. The border width and the accent gradient stay
    // absent, which Theme turns into a width of 0 and a gradient made from primaryGold.
    return { .uiFont = QStringLiteral("Inter"), .chatFont = QStringLiteral("Lora") };
}

// Entries are found by position, so their order must follow the numeric values of LoomwellThemeId;
// the id stored in an entry is not checked against its place. Palette numbers are positional too:
// swapping two still compiles but recolours the theme. Every number needs its alpha byte, since
// 0x1A1410 without the leading FF would be fully transparent. Lower alphas are used on purpose in
// places: the eleventh number of Hanami, 0x26F4A7BB, has alpha 38 of 255, about 15%, and that of
// Ember Sanctum, 0x408B2252, has 64, about 25%.
const std::array<LoomwellThemeData, 8>& catalogue()
{
    // The first colour of each pool repeats the eighth number of the same palette, such as
    // 0xFFF5EDE0 in Standard, so the two must be changed together. A pool holds eight entries: a
    // ninth does not compile, and a missing one is silently filled with colour 0 and a null name.
    // Named configuration members must stay in the order the struct declares them. Astral Grimoire
    // sets a border width of 1 but no border colours, so Theme draws its borders in primaryGold.
    static const std::array<LoomwellThemeData, 8> themes { {
        {
            LoomwellThemeId::standard,
            "Standard",
            { 0xFF1A1410, 0xFF231E18, 0xFF2C251E, 0xFF362E26, 0xFFD4A855, 0xFFB8860B, 0xFFCD7F32,
                0xFFF5EDE0, 0xFFB8A99A, 0xFF8A7B6B, 0xFF3A3228, 0xFF2A2318, 0xFFCF6679, 0xFF81B29A,
                0xFFE6B44C, 0xFF3E362D, 0xFF2E2720 },
            classicConfig(),
            { { { 0xFFF5EDE0, "Cream" }, { 0xFFD4A855, "Gold" }, { 0xFFE0AC44, "Amber" },
                { 0xFF81B29A, "Sage" }, { 0xFFF08FA0, "Rose" }, { 0xFFE8A87C, "Peach" },
                { 0xFFA0C4FF, "Sky" }, { 0xFFC8B8DB, "Lavender" } } },
        },
        {
            LoomwellThemeId::crimsonNoir,
            "Crimson Noir",
            { 0xFF1A1214, 0xFF231A1E, 0xFF2C2125, 0xFF362A2E, 0xFFC04040, 0xFF8B2252, 0xFFCD5C5C,
                0xFFF5EDE0, 0xFFB8A99A, 0xFF8A7B6B, 0xFF2C2125, 0xFF231A1E, 0xFFCF6679, 0xFF81B29A,
                0xFFE6B44C, 0xFF3D2830, 0xFF2C2125 },
            classicConfig(),
            { { { 0xFFF5EDE0, "Cream" }, { 0xFFFF8888, "Crimson" }, { 0xFFE078B0, "Wine" },
                { 0xFFF4A0A0, "Coral" }, { 0xFF81B29A, "Sage" }, { 0xFFE6B44C, "Amber" },
                { 0xFFA0C4FF, "Sky" }, { 0xFFD4A0D4, "Mauve" } } },
        },
        {
            LoomwellThemeId::midnightEmber,
            "Midnight Ember",
            { 0xFF121418, 0xFF1A1E26, 0xFF222830, 0xFF2A3038, 0xFFD4895A, 0xFFB87333, 0xFFE8A87C,
                0xFFE8E4F0, 0xFFA0A8B8, 0xFF707888, 0xFF222830, 0xFF1A1E26, 0xFFCF6679, 0xFF81C784,
                0xFFFFB74D, 0xFF303848, 0xFF222830 },
            classicConfig(),
            { { { 0xFFE8E4F0, "Frost" }, { 0xFFD4895A, "Copper" }, { 0xFFE0A060, "Bronze" },
                { 0xFFE8A87C, "Peach" }, { 0xFF81C784, "Mint" }, { 0xFFFFB74D, "Amber" },
                { 0xFF90CAF9, "Ice" }, { 0xFFCE93D8, "Orchid" } } },
        },
        {
            LoomwellThemeId::forestShadow,
            "Forest Shadow",
            { 0xFF121814, 0xFF1A231E, 0xFF222C25, 0xFF2A362E, 0xFF6B9E78, 0xFF4A7C59, 0xFF8FBC8F,
                0xFFE4EDE8, 0xFFA0B0A4, 0xFF708878, 0xFF222C25, 0xFF1A231E, 0xFFCF6679, 0xFF81C784,
                0xFFFFB74D, 0xFF2E3D32, 0xFF222C25 },
            classicConfig(),
            { { { 0xFFE4EDE8, "Mist" }, { 0xFF6B9E78, "Sage" }, { 0xFF7EC890, "Forest" },
                { 0xFF8FBC8F, "Fern" }, { 0xFFE6B44C, "Amber" }, { 0xFFF08FA0, "Rose" },
                { 0xFF90CAF9, "Sky" }, { 0xFFD4A0D4, "Lilac" } } },
        },
        {
            LoomwellThemeId::neonCircuit,
            "Neon Circuit",
            { 0xFF0A0E17, 0xFF111726, 0xFF161E30, 0xFF1C2640, 0xFF00F0FF, 0xFFFF2D78, 0xFF00B8CC,
                0xFFB8C4D8, 0xFF7A8BA8, 0xFF4A5A78, 0xFF0A0E17, 0xFF0A0E17, 0xFFFF4466, 0xFF00FF88,
                0xFFFFCC00, 0xFF1E2A44, 0xFF141C30 },
            {
                .uiFont = QStringLiteral("Space Grotesk"),
                .chatFont = QStringLiteral("IBM Plex Mono"),
                .bubbleRadius = 2,
                .bubbleTailRadius = 2,
                .bubbleBorderWidth = 1,
                .aiBubbleBorderColor = 0xFF00F0FF,
                .userBubbleBorderColor = 0xFFFF2D78,
                .filledBubbles = false,
                .bubbleGlowColor = 0x0D00F0FF,
                .backgroundType = scanLines,
                .messageAnimation = ThemeMessageAnimation::digitalDecode,
                .typingIndicator = ThemeTypingIndicator::scanCursor,
                .pageTransition = ThemePageTransition::glitchSlide,
                .streamingCursor = ThemeStreamingCursor::blockCyan,
                .accentShimmer = true,
                .accentGradientStart = 0xFF00F0FF,
                .accentGradientEnd = 0xFFFF2D78,
            },
            { { { 0xFFB8C4D8, "Steel" }, { 0xFF00F0FF, "Cyan" }, { 0xFFFF2D78, "Magenta" },
                { 0xFF00FF88, "Neon Green" }, { 0xFFFFCC00, "Electric Yellow" },
                { 0xFFFF8A50, "Hot Orange" }, { 0xFFBB86FC, "Violet" }, { 0xFF64FFDA, "Teal" } } },
        },
        {
            LoomwellThemeId::hanami,
            "Hanami",
            { 0xFF1A1520, 0xFF231E2A, 0xFF2C2534, 0xFF352E3E, 0xFFF4A7BB, 0xFFC8A8E0, 0xFFE8899E,
                0xFFF0E6D8, 0xFFB8A8C0, 0xFF887898, 0x26F4A7BB, 0xFF2C2534, 0xFFCF6679, 0xFF81B29A,
                0xFFE6B44C, 0xFF3A3044, 0xFF2C2534 },
            {
                .uiFont = QStringLiteral("Zen Kaku Gothic New"),
                .chatFont = QStringLiteral("Shippori Mincho"),
                .bubbleRadius = 20,
                .bubbleTailRadius = 8,
                .backgroundType = sakuraPetals,
                .messageAnimation = ThemeMessageAnimation::brushStroke,
                .typingIndicator = ThemeTypingIndicator::sakuraPetals,
                .pageTransition = ThemePageTransition::paperSlide,
                .streamingCursor = ThemeStreamingCursor::pulsePink,
                .accentGradientStart = 0xFFF4A7BB,
                .accentGradientEnd = 0xFFC8A8E0,
            },
            { { { 0xFFF0E6D8, "Parchment" }, { 0xFFF4A7BB, "Sakura" }, { 0xFFC8A8E0, "Wisteria" },
                { 0xFFE8899E, "Peony" }, { 0xFF81B29A, "Jade" }, { 0xFFE6B44C, "Gold" },
                { 0xFF90CAF9, "Sky" }, { 0xFFFFAB91, "Coral" } } },
        },
        {
            LoomwellThemeId::emberSanctum,
            "Ember Sanctum",
            { 0xFF150A0A, 0xFF1E1210, 0xFF281A16, 0xFF32221E, 0xFFE8A849, 0xFF8B2252, 0xFFD4894A,
                0xFFE8D5B7, 0xFFB8A088, 0xFF887060, 0x408B2252, 0xFF281A16, 0xFFCF6679, 0xFF81B29A,
                0xFFE6B44C, 0xFF3A2820, 0xFF281A16 },
            {
                .uiFont = QStringLiteral("Inter"),
                .chatFont = QStringLiteral("Crimson Pro"),
                .bubbleRadius = 14,
                .bubbleTailRadius = 4,
                .backgroundType = candleFlicker,
                .messageAnimation = ThemeMessageAnimation::candlelightReveal,
                .typingIndicator = ThemeTypingIndicator::flame,
                .pageTransition = ThemePageTransition::curtainFade,
                .streamingCursor = ThemeStreamingCursor::flameFlicker,
                .accentGradientStart = 0xFFE8A849,
                .accentGradientEnd = 0xFF8B2252,
            },
            { { { 0xFFE8D5B7, "Parchment" }, { 0xFFE8A849, "Amber" }, { 0xFFE07AA8, "Garnet" },
                { 0xFFD4894A, "Copper" }, { 0xFF81B29A, "Sage" }, { 0xFFF08FA0, "Rose" },
                { 0xFFA0C4FF, "Moonlight" }, { 0xFFC8B8DB, "Smoke" } } },
        },
        {
            LoomwellThemeId::astralGrimoire,
            "Astral Grimoire",
            { 0xFF0B0D1A, 0xFF121428, 0xFF1A1C36, 0xFF222444, 0xFF9B6DFF, 0xFF4DFFD2, 0xFF7B50CC,
                0xFFD8DEF0, 0xFF9098B8, 0xFF606888, 0xFF1A1C36, 0xFF121428, 0xFFFF4466, 0xFF4DFFD2,
                0xFFFFCC00, 0xFF282A50, 0xFF1A1C36 },
            {
                .uiFont = QStringLiteral("Inter"),
                .chatFont = QStringLiteral("Spectral"),
                .bubbleRadius = 16,
                .bubbleTailRadius = 4,
                .bubbleBorderWidth = 1,
                .backgroundType = nebula,
                .messageAnimation = ThemeMessageAnimation::arcaneManifest,
                .typingIndicator = ThemeTypingIndicator::orbitingDots,
                .pageTransition = ThemePageTransition::portalWipe,
                .streamingCursor = ThemeStreamingCursor::orbPulse,
                .accentShimmer = true,
                .accentGradientStart = 0xFF9B6DFF,
                .accentGradientEnd = 0xFF4DFFD2,
                .stardustBurst = true,
            },
            // Starlight, then the accents of the night sky the theme paints.
            { { { 0xFFD8DEF0, "Starlight" }, { 0xFF9B6DFF, "Amethyst" }, { 0xFF4DFFD2, "Aurora" },
                { 0xFFB39DFF, "Lilac" }, { 0xFFFFCC00, "Comet" }, { 0xFFFF8FB1, "Nova" },
                { 0xFF8FB8FF, "Sapphire" }, { 0xFFFFB38A, "Ember" } } },
        },
    } };
    // Returned by reference to the static table. A copy would rebuild eight themes on each lookup
    // and leave fromId() returning a reference to a dead temporary.
    return themes;
}

} // namespace

// The reference stays valid until the program's statics are destroyed, so callers may keep it
// across theme switches. Theme calls this for nearly every property it reads, which is why it is a
// plain index and not a search.
const LoomwellThemeData& LoomwellThemeData::fromId(LoomwellThemeId id)
{
    // The id's value must be 0 to 7, as operator[] does not check it. Hanami is the sixth entry,
    // so its id has to be 5. A new theme needs a larger array and an entry at the place its id
    // gives.
    return catalogue()[static_cast<std::size_t>(id)];
}
