/*
 * Keeps the active theme's id and the palette on show, and answers colour requests from that
 * palette, while fonts, shapes and effects come straight from the theme's data. A switch enters
 * through setTheme() or the followed notifier and ends in setActiveTheme(), which blends the shown
 * palette from its present colours to the new ones. Each blend step emits colorsChanged, and
 * changed follows once per switch. setInstance() has to run before QML asks create() for the
 * singleton.
 */
#include "theme.h"

#include "app/settings/themenotifier.h"
#include "readabletext.h"

#include <QJSEngine>

namespace {
// Becomes null by itself when the Theme is destroyed, so it never dangles.
QPointer<Theme> g_instance;

QFont styleFont(const QString& family, int pixelSize, QFont::Weight weight)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The colours of a palette, for blending them one by one.
constexpr quint32 ThemePalette::*paletteColors[] = { &ThemePalette::scaffoldBg,
    &ThemePalette::surfaceBg, &ThemePalette::cardBg, &ThemePalette::elevatedBg,
    &ThemePalette::primaryGold, &ThemePalette::secondaryAmber, &ThemePalette::accentCopper,
    &ThemePalette::textPrimary, &ThemePalette::textSecondary, &ThemePalette::textTertiary,
    &ThemePalette::userBubble, &ThemePalette::aiBubble, &ThemePalette::error,
    &ThemePalette::success, &ThemePalette::warning, &ThemePalette::border, &ThemePalette::divider };

// Mixes each 8-bit channel, alpha included, on its own: 0x00 to 0xff at 0.5 gives 127.5, rounded
// to 0x80. Progress must stay within 0 to 1, or a channel could spill into its neighbour's bits;
// the InOutQuad easing keeps to that range.
quint32 blend(quint32 from, quint32 to, qreal progress)
{
    quint32 mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const qreal a = (from >> shift) & 0xff;
        const qreal b = (to >> shift) & 0xff;
        mixed |= quint32(qRound(a + (b - a) * progress)) << shift;
    }
    return mixed;
}

} // namespace

Theme::Theme(LoomwellThemeId initial, QObject* parent)
    : QObject(parent)
    , m_id(initial)
    , m_from(LoomwellThemeData::fromId(initial).palette)
    , m_shown(m_from)
    , m_transition(new QVariantAnimation(this))
{
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    m_transition->setDuration(defaultColorTransitionMs);
    m_transition->setEasingCurve(QEasingCurve::InOutQuad);
    // The animation also announces a value when its duration is set; only a running blend
    // changes what shows.
    connect(m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (m_transition->state() == QAbstractAnimation::Running)
            showColors(value.toReal());
    });
    // Lands exactly on the target colours, whatever the last step was.
    connect(m_transition, &QVariantAnimation::finished, this, [this] { showColors(1); });
}

void Theme::setColorTransitionMs(int ms)
{
    // A negative time counts as 0, which makes setActiveTheme() skip the animation.
    m_transition->setDuration(std::max(0, ms));
}

bool Theme::colorTransitionRunning() const
{
    return m_transition->state() == QAbstractAnimation::Running;
}

// Always blends from m_from rather than from the previous step, so rounding errors don't add up.
// The target comes from m_id, so both must be set before the call.
void Theme::showColors(qreal progress)
{
    const ThemePalette& target = data().palette;
    for (const auto color : paletteColors)
        m_shown.*color = blend(m_from.*color, target.*color, progress);
    emit colorsChanged();
}

void Theme::setInstance(Theme* theme)
{
    g_instance = theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*)
{
    Q_ASSERT(g_instance);
    // Without this the QML engine would take ownership of the object create() returns and delete
    // it with itself.
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

void Theme::follow(ThemeNotifier* notifier)
{
    // Drops the previous notifier's connection, so that only the latest one drives the theme.
    // Passing null just detaches, and setTheme() then applies themes directly.
    if (m_notifier)
        disconnect(m_notifier, nullptr, this, nullptr);
    m_notifier = notifier;
    if (!notifier)
        return;
    connect(notifier, &ThemeNotifier::changed, this,
        [this, notifier] { setActiveTheme(notifier->state()); });
    // The theme a start begins with is shown at once, not blended in from the default.
    const int duration = m_transition->duration();
    // A duration of 0 sends setActiveTheme() down its immediate path; the configured time is
    // restored right after.
    m_transition->setDuration(0);
    setActiveTheme(notifier->state());
    m_transition->setDuration(duration);
}

void Theme::setActiveTheme(LoomwellThemeId id)
{
    if (id == m_id)
        return;
    // Stop first, so no step of the old blend runs against the new state. Starting from m_shown
    // rather than the old theme's palette means a switch in mid-blend carries on from the colours
    // on screen without a jump.
    m_transition->stop();
    m_from = m_shown;
    m_id = id;
    if (m_transition->duration() > 0) {
        // The first step shows the colours the switch starts from.
        showColors(0);
        m_transition->start();
    } else {
        showColors(1);
    }
    emit changed();
}

void Theme::setTheme(const QString& themeId)
{
    const auto id = LoomwellThemeData::tryParseId(themeId);
    if (!id)
        return;
    // With a notifier nothing changes here directly; the switch arrives when it emits changed.
    if (m_notifier)
        m_notifier->setTheme(*id);
    else
        setActiveTheme(*id);
}

QVariantList Theme::themes()
{
    QVariantList list;
    for (LoomwellThemeId id : LoomwellThemeIds::all()) {
        // Each theme's own colours, for pickers that draw every theme in itself.
        const LoomwellThemeData& theme = LoomwellThemeData::fromId(id);
        list << QVariantMap { { QStringLiteral("id"), LoomwellThemeIds::name(id) },
            { QStringLiteral("name"), QString::fromLatin1(theme.displayName) },
            { QStringLiteral("scaffoldBg"), color(theme.palette.scaffoldBg) },
            { QStringLiteral("surfaceBg"), color(theme.palette.surfaceBg) },
            { QStringLiteral("primaryGold"), color(theme.palette.primaryGold) },
            { QStringLiteral("secondaryAmber"), color(theme.palette.secondaryAmber) },
            { QStringLiteral("textPrimary"), color(theme.palette.textPrimary) },
            { QStringLiteral("border"), color(theme.palette.border) } };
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
    // The palette fallback is blended during a switch, while a colour set in the configuration
    // changes at once.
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
    // Replaces the alpha instead of scaling it, so the fallback is 60% opaque whatever the palette
    // says.
    gold.setAlphaF(0.6f);
    return gold;
}

QColor Theme::accentGradientEnd() const
{
    // With no end colour the gradient is flat, both ends being the start colour.
    return config().accentGradientEnd ? color(*config().accentGradientEnd) : accentGradientStart();
}

QVariantList Theme::syntaxColors() const
{
    QVariantList colors;
    for (const SyntaxPoolColor& entry : data().syntaxPool)
        colors << color(entry.color);
    return colors;
}

// Same order as syntaxColors(), so one index fits both lists.
QStringList Theme::syntaxColorNames() const
{
    QStringList names;
    for (const SyntaxPoolColor& entry : data().syntaxPool)
        names << QString::fromLatin1(entry.name);
    return names;
}

QColor Theme::textOnTint(const QColor& tint, const QColor& below)
{
    return ReadableText::on(ReadableText::over(tint, below));
}

QColor Theme::alpha(const QColor& color, qreal opacity)
{
    QColor tinted = color;
    // Scales the alpha the colour already has: half-transparent at opacity 0.5 gives 0.25.
    tinted.setAlphaF(float(color.alphaF() * opacity));
    return tinted;
}
