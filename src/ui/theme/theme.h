#pragma once

#include "core/constants/loomwellthemeid.h"
#include "loomwellthemedata.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class ThemeNotifier;

// The active theme as QML sees it: every view binds its colours, fonts and effects here, so
// switching the theme re-styles the whole window at once.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString themeId READ themeId NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QVariantList themes READ themes CONSTANT)

    Q_PROPERTY(QColor scaffoldBg READ scaffoldBg NOTIFY colorsChanged)
    Q_PROPERTY(QColor surfaceBg READ surfaceBg NOTIFY colorsChanged)
    Q_PROPERTY(QColor cardBg READ cardBg NOTIFY colorsChanged)
    Q_PROPERTY(QColor elevatedBg READ elevatedBg NOTIFY colorsChanged)
    Q_PROPERTY(QColor primaryGold READ primaryGold NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryAmber READ secondaryAmber NOTIFY colorsChanged)
    Q_PROPERTY(QColor accentCopper READ accentCopper NOTIFY colorsChanged)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY colorsChanged)
    Q_PROPERTY(QColor userBubble READ userBubble NOTIFY colorsChanged)
    Q_PROPERTY(QColor aiBubble READ aiBubble NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor success READ success NOTIFY colorsChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY colorsChanged)
    Q_PROPERTY(QColor border READ border NOTIFY colorsChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY colorsChanged)

    Q_PROPERTY(QString uiFont READ uiFont NOTIFY changed)
    Q_PROPERTY(QString chatFont READ chatFont NOTIFY changed)
    Q_PROPERTY(QFont displayLarge READ displayLarge NOTIFY changed)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium NOTIFY changed)
    Q_PROPERTY(QFont titleMedium READ titleMedium NOTIFY changed)
    Q_PROPERTY(QFont titleSmall READ titleSmall NOTIFY changed)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge NOTIFY changed)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium NOTIFY changed)
    Q_PROPERTY(QFont bodySmall READ bodySmall NOTIFY changed)
    Q_PROPERTY(QFont labelLarge READ labelLarge NOTIFY changed)
    Q_PROPERTY(QFont labelSmall READ labelSmall NOTIFY changed)

    Q_PROPERTY(qreal bubbleRadius READ bubbleRadius NOTIFY changed)
    Q_PROPERTY(qreal bubbleTailRadius READ bubbleTailRadius NOTIFY changed)
    Q_PROPERTY(qreal bubbleBorderWidth READ bubbleBorderWidth NOTIFY changed)
    Q_PROPERTY(QColor aiBubbleBorderColor READ aiBubbleBorderColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor userBubbleBorderColor READ userBubbleBorderColor NOTIFY colorsChanged)
    Q_PROPERTY(bool filledBubbles READ filledBubbles NOTIFY changed)
    Q_PROPERTY(QColor bubbleGlowColor READ bubbleGlowColor NOTIFY changed)
    Q_PROPERTY(QString backgroundType READ backgroundType NOTIFY changed)
    Q_PROPERTY(QString messageAnimation READ messageAnimation NOTIFY changed)
    Q_PROPERTY(QString typingIndicator READ typingIndicator NOTIFY changed)
    Q_PROPERTY(QString pageTransition READ pageTransition NOTIFY changed)
    Q_PROPERTY(QString streamingCursor READ streamingCursor NOTIFY changed)
    Q_PROPERTY(bool accentShimmer READ accentShimmer NOTIFY changed)
    Q_PROPERTY(QColor accentGradientStart READ accentGradientStart NOTIFY colorsChanged)
    Q_PROPERTY(QColor accentGradientEnd READ accentGradientEnd NOTIFY colorsChanged)
    Q_PROPERTY(bool stardustBurst READ stardustBurst NOTIFY changed)
    Q_PROPERTY(QVariantList syntaxColors READ syntaxColors NOTIFY changed)
    Q_PROPERTY(QStringList syntaxColorNames READ syntaxColorNames NOTIFY changed)

public:
    // Not default-constructible on purpose: QML must take the instance from create(), not
    // build a second, unthemed one.
    explicit Theme(LoomwellThemeId initial, QObject* parent = nullptr);

    // The instance QML gets; set before the QML engine loads anything.
    static void setInstance(Theme* theme);
    static Theme* create(QQmlEngine*, QJSEngine*);

    // From then on the notifier's state is the active theme, and setTheme() goes through it
    // so the choice is saved.
    void follow(ThemeNotifier* notifier);

    LoomwellThemeId activeTheme() const { return m_id; }
    // Switches the theme. Its colours move from the old ones to the new over the transition
    // time; everything else changes at once.
    void setActiveTheme(LoomwellThemeId id);
    // 200 ms by default; 0 switches colours at once (for users who asked for fewer animations).
    void setColorTransitionMs(int ms);
    bool colorTransitionRunning() const;
    // Switches to the theme with that enum name; unknown names are ignored.
    Q_INVOKABLE void setTheme(const QString& themeId);
    // The colour at the given opacity (0 to 1), for tints and borders.
    Q_INVOKABLE static QColor alpha(const QColor& color, qreal opacity);
    // Black or white, whichever reads better on `tint` (with its alpha) laid over the opaque
    // `below`: the text colour of a translucent chip on a card.
    Q_INVOKABLE static QColor textOnTint(const QColor& tint, const QColor& below);

    QString themeId() const { return LoomwellThemeIds::name(m_id); }
    QString displayName() const { return QString::fromLatin1(data().displayName); }
    static QVariantList themes();

    QColor scaffoldBg() const { return color(palette().scaffoldBg); }
    QColor surfaceBg() const { return color(palette().surfaceBg); }
    QColor cardBg() const { return color(palette().cardBg); }
    QColor elevatedBg() const { return color(palette().elevatedBg); }
    QColor primaryGold() const { return color(palette().primaryGold); }
    QColor secondaryAmber() const { return color(palette().secondaryAmber); }
    QColor accentCopper() const { return color(palette().accentCopper); }
    QColor textPrimary() const { return color(palette().textPrimary); }
    QColor textSecondary() const { return color(palette().textSecondary); }
    QColor textTertiary() const { return color(palette().textTertiary); }
    QColor userBubble() const { return color(palette().userBubble); }
    QColor aiBubble() const { return color(palette().aiBubble); }
    QColor error() const { return color(palette().error); }
    QColor success() const { return color(palette().success); }
    QColor warning() const { return color(palette().warning); }
    QColor border() const { return color(palette().border); }
    QColor divider() const { return color(palette().divider); }

    QString uiFont() const { return config().uiFont; }
    QString chatFont() const { return config().chatFont; }
    QFont displayLarge() const { return uiStyle(28, QFont::Bold); }
    QFont headlineMedium() const { return uiStyle(20, QFont::DemiBold); }
    QFont titleMedium() const { return uiStyle(16, QFont::DemiBold); }
    QFont titleSmall() const { return uiStyle(14, QFont::DemiBold); }
    QFont bodyLarge() const;
    QFont bodyMedium() const { return uiStyle(14, QFont::Normal); }
    QFont bodySmall() const { return uiStyle(12, QFont::Normal); }
    QFont labelLarge() const { return uiStyle(14, QFont::DemiBold); }
    QFont labelSmall() const { return uiStyle(12, QFont::Medium); }

    qreal bubbleRadius() const { return config().bubbleRadius; }
    qreal bubbleTailRadius() const { return config().bubbleTailRadius; }
    // 0 when the theme draws bubbles without a border.
    qreal bubbleBorderWidth() const { return config().bubbleBorderWidth.value_or(0); }
    QColor aiBubbleBorderColor() const;
    QColor userBubbleBorderColor() const;
    bool filledBubbles() const { return config().filledBubbles; }
    // Transparent when the theme's bubbles cast no glow.
    QColor bubbleGlowColor() const;
    QString backgroundType() const { return enumName(config().backgroundType); }
    QString messageAnimation() const { return enumName(config().messageAnimation); }
    QString typingIndicator() const { return enumName(config().typingIndicator); }
    QString pageTransition() const { return enumName(config().pageTransition); }
    QString streamingCursor() const { return enumName(config().streamingCursor); }
    bool accentShimmer() const { return config().accentShimmer; }
    QColor accentGradientStart() const;
    QColor accentGradientEnd() const;
    bool stardustBurst() const { return config().stardustBurst; }
    QVariantList syntaxColors() const;
    QStringList syntaxColorNames() const;

    static constexpr int defaultColorTransitionMs = 200;

signals:
    // The theme changed: its fonts, shapes and effects (and its colours).
    void changed();
    // The colours shown changed: at a switch, and at each step of its transition.
    void colorsChanged();

private:
    static QColor color(quint32 argb) { return QColor::fromRgba(argb); }
    const LoomwellThemeData& data() const { return LoomwellThemeData::fromId(m_id); }
    // The colours shown: the theme's own, or a blend on the way to them.
    const ThemePalette& palette() const { return m_shown; }
    void showColors(qreal progress);
    const LoomwellThemeConfig& config() const { return data().config; }
    QFont uiStyle(int pixelSize, QFont::Weight weight) const;

    LoomwellThemeId m_id = LoomwellThemeId::standard;
    QPointer<ThemeNotifier> m_notifier;
    ThemePalette m_from {};
    ThemePalette m_shown {};
    QVariantAnimation* m_transition;
};
