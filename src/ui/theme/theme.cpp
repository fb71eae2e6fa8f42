#include "theme.h"

#include "app/themenotifier.h"

#include <QJSEngine>

namespace {
QPointer<Theme> g_instance;

QFont styleFont(const QString& family, int pixelSize, QFont::Weight weight)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

Theme::Theme(LoomwellThemeId initial, QObject* parent)
    : QObject(parent)
    , m_id(initial)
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

void Theme::follow(ThemeNotifier* notifier)
{
    if (m_notifier)
        disconnect(m_notifier, nullptr, this, nullptr);
    m_notifier = notifier;
    if (!notifier)
        return;
    connect(notifier, &ThemeNotifier::changed, this,
        [this, notifier] { setActiveTheme(notifier->state()); });
    setActiveTheme(notifier->state());
}

void Theme::setActiveTheme(LoomwellThemeId id)
{
    if (id == m_id)
        return;
    m_id = id;
    emit changed();
}

void Theme::setTheme(const QString& themeId)
{
    const auto id = LoomwellThemeData::tryParseId(themeId);
    if (!id)
        return;
    if (m_notifier)
        m_notifier->setTheme(*id);
    else
        setActiveTheme(*id);
}

QVariantList Theme::themes()
{
    QVariantList list;
    for (LoomwellThemeId id : LoomwellThemeIds::all()) {
        list << QVariantMap { { QStringLiteral("id"), LoomwellThemeIds::name(id) },
            { QStringLiteral("name"),
                QString::fromLatin1(LoomwellThemeData::fromId(id).displayName) } };
    }
    return list;
}

QFont Theme::uiStyle(int pixelSize, QFont::Weight weight) const
{
    return styleFont(uiFont(), pixelSize, weight);
}

QFont Theme::bodyLarge() const
{
    return styleFont(chatFont(), 16, QFont::Normal);
}

QColor Theme::aiBubbleBorderColor() const
{
    return color(config().aiBubbleBorderColor.value_or(palette().primaryGold));
}

QColor Theme::userBubbleBorderColor() const
{
    return color(config().userBubbleBorderColor.value_or(palette().primaryGold));
}

QColor Theme::bubbleGlowColor() const
{
    return config().bubbleGlowColor ? color(*config().bubbleGlowColor) : QColor(Qt::transparent);
}

QColor Theme::accentGradientStart() const
{
    if (config().accentGradientStart)
        return color(*config().accentGradientStart);
    QColor gold = primaryGold();
    gold.setAlphaF(0.6f);
    return gold;
}

QColor Theme::accentGradientEnd() const
{
    return config().accentGradientEnd ? color(*config().accentGradientEnd) : accentGradientStart();
}

QVariantList Theme::syntaxColors() const
{
    QVariantList colors;
    for (const SyntaxPoolColor& entry : data().syntaxPool)
        colors << color(entry.color);
    return colors;
}

QStringList Theme::syntaxColorNames() const
{
    QStringList names;
    for (const SyntaxPoolColor& entry : data().syntaxPool)
        names << QString::fromLatin1(entry.name);
    return names;
}

QColor Theme::alpha(const QColor& color, qreal opacity)
{
    QColor tinted = color;
    tinted.setAlphaF(float(color.alphaF() * opacity));
    return tinted;
}
