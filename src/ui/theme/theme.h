#pragma once

#include "core/constants/loomwellthemeid.h"
#include "themepalette.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The active theme as QML sees it: every view binds its colours here, so switching the theme
// re-styles the whole window at once.
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString themeId READ themeId NOTIFY changed)
    Q_PROPERTY(QString uiFont READ uiFont NOTIFY changed)
    Q_PROPERTY(QString chatFont READ chatFont NOTIFY changed)
    Q_PROPERTY(QColor scaffoldBg READ scaffoldBg NOTIFY changed)
    Q_PROPERTY(QColor surfaceBg READ surfaceBg NOTIFY changed)
    Q_PROPERTY(QColor cardBg READ cardBg NOTIFY changed)
    Q_PROPERTY(QColor elevatedBg READ elevatedBg NOTIFY changed)
    Q_PROPERTY(QColor primaryGold READ primaryGold NOTIFY changed)
    Q_PROPERTY(QColor secondaryAmber READ secondaryAmber NOTIFY changed)
    Q_PROPERTY(QColor accentCopper READ accentCopper NOTIFY changed)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)
    Q_PROPERTY(QColor textTertiary READ textTertiary NOTIFY changed)
    Q_PROPERTY(QColor userBubble READ userBubble NOTIFY changed)
    Q_PROPERTY(QColor aiBubble READ aiBubble NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)
    Q_PROPERTY(QColor border READ border NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)

public:
    // Not default-constructible on purpose: QML must take the instance from create(), not
    // build a second, unthemed one.
    explicit Theme(LoomwellThemeId initial, QObject* parent = nullptr);

    // The instance QML gets; set before the QML engine loads anything.
    static void setInstance(Theme* theme);
    static Theme* create(QQmlEngine*, QJSEngine*);

    LoomwellThemeId activeTheme() const { return m_id; }
    void setActiveTheme(LoomwellThemeId id);

    QString themeId() const { return LoomwellThemeIds::name(m_id); }
    QString uiFont() const;
    QString chatFont() const;
    QColor scaffoldBg() const { return color(m_palette.scaffoldBg); }
    QColor surfaceBg() const { return color(m_palette.surfaceBg); }
    QColor cardBg() const { return color(m_palette.cardBg); }
    QColor elevatedBg() const { return color(m_palette.elevatedBg); }
    QColor primaryGold() const { return color(m_palette.primaryGold); }
    QColor secondaryAmber() const { return color(m_palette.secondaryAmber); }
    QColor accentCopper() const { return color(m_palette.accentCopper); }
    QColor textPrimary() const { return color(m_palette.textPrimary); }
    QColor textSecondary() const { return color(m_palette.textSecondary); }
    QColor textTertiary() const { return color(m_palette.textTertiary); }
    QColor userBubble() const { return color(m_palette.userBubble); }
    QColor aiBubble() const { return color(m_palette.aiBubble); }
    QColor error() const { return color(m_palette.error); }
    QColor success() const { return color(m_palette.success); }
    QColor warning() const { return color(m_palette.warning); }
    QColor border() const { return color(m_palette.border); }
    QColor divider() const { return color(m_palette.divider); }

signals:
    void changed();

private:
    static QColor color(quint32 argb) { return QColor::fromRgba(argb); }

    LoomwellThemeId m_id = LoomwellThemeId::standard;
    ThemePalette m_palette = ThemePalette::of(LoomwellThemeId::standard);
};
