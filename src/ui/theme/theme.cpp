#include "theme.h"

#include <QJSEngine>
#include <QPointer>

namespace {
QPointer<Theme> g_instance;
}

Theme::Theme(LoomwellThemeId initial, QObject* parent)
    : QObject(parent)
    , m_id(initial)
    , m_palette(ThemePalette::of(initial))
{
}

void Theme::setInstance(Theme* theme)
{
    g_instance = theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    Q_ASSERT(g_instance);
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

void Theme::setActiveTheme(LoomwellThemeId id)
{
    if (id == m_id)
        return;
    m_id = id;
    m_palette = ThemePalette::of(id);
    emit changed();
}

QString Theme::uiFont() const
{
    switch (m_id) {
    case LoomwellThemeId::neonCircuit:
        return QStringLiteral("Space Grotesk");
    case LoomwellThemeId::hanami:
        return QStringLiteral("Zen Kaku Gothic New");
    default:
        return QStringLiteral("Inter");
    }
}

QString Theme::chatFont() const
{
    switch (m_id) {
    case LoomwellThemeId::neonCircuit:
        return QStringLiteral("IBM Plex Mono");
    case LoomwellThemeId::hanami:
        return QStringLiteral("Shippori Mincho");
    case LoomwellThemeId::emberSanctum:
        return QStringLiteral("Crimson Pro");
    case LoomwellThemeId::astralGrimoire:
        return QStringLiteral("Spectral");
    default:
        return QStringLiteral("Lora");
    }
}
