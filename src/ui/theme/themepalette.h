/*
 * A plain aggregate: a positional initialiser list fills the colours in declaration order, so
 * moving a member silently gives such lists different colours.
 */
#pragma once

#include <QtGlobal>

// The seventeen colours of one theme as 0xAARRGGBB values.
struct ThemePalette {
    quint32 scaffoldBg;
    quint32 surfaceBg;
    quint32 cardBg;
    quint32 elevatedBg;
    quint32 primaryGold;
    quint32 secondaryAmber;
    quint32 accentCopper;
    quint32 textPrimary;
    quint32 textSecondary;
    quint32 textTertiary;
    quint32 userBubble;
    quint32 aiBubble;
    quint32 error;
    quint32 success;
    quint32 warning;
    quint32 border;
    quint32 divider;
};
