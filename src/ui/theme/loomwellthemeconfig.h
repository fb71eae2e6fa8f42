#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The effects that give a theme its character, in declaration order.
enum class ThemeBackgroundType { none, scanLines, sakuraPetals, candleFlicker, nebula };
enum class ThemeMessageAnimation {
    fadeSlide,
    digitalDecode,
    brushStroke,
    candlelightReveal,
    arcaneManifest
};
enum class ThemeTypingIndicator { bounceDots, scanCursor, sakuraPetals, flame, orbitingDots };
enum class ThemePageTransition { fadeThrough, glitchSlide, paperSlide, curtainFade, portalWipe };
enum class ThemeStreamingCursor { bar, blockCyan, pulsePink, flameFlicker, orbPulse };

// Fonts, bubble shape and effects of one theme. Colours are 0xAARRGGBB; an absent colour means
// the theme falls back to its palette (see the Theme accessors).
struct LoomwellThemeConfig {
    QString uiFont;
    QString chatFont;
    qreal bubbleRadius = 16;
    qreal bubbleTailRadius = 4;
    std::optional<qreal> bubbleBorderWidth;
    std::optional<quint32> aiBubbleBorderColor;
    std::optional<quint32> userBubbleBorderColor;
    bool filledBubbles = true;
    std::optional<quint32> bubbleGlowColor;
    ThemeBackgroundType backgroundType = ThemeBackgroundType::none;
    ThemeMessageAnimation messageAnimation = ThemeMessageAnimation::fadeSlide;
    ThemeTypingIndicator typingIndicator = ThemeTypingIndicator::bounceDots;
    ThemePageTransition pageTransition = ThemePageTransition::fadeThrough;
    ThemeStreamingCursor streamingCursor = ThemeStreamingCursor::bar;
    bool accentShimmer = false;
    std::optional<quint32> accentGradientStart;
    std::optional<quint32> accentGradientEnd;
    bool stardustBurst = false;
};

// The enum names, as QML compares them.
QString enumName(ThemeBackgroundType value);
QString enumName(ThemeMessageAnimation value);
QString enumName(ThemeTypingIndicator value);
QString enumName(ThemePageTransition value);
QString enumName(ThemeStreamingCursor value);
