/*
 * Turns chat messages into rich text for QML and tells bindings when that text would look
 * different. The colours come from two sources: the active theme, and a SyntaxColorState that is
 * either set directly or taken from a followed SyntaxColorNotifier. A change in either ends in
 * bump(), which raises the revision and emits one shared signal. syntaxHtml() reads both sources
 * afresh on each call and caches nothing, so its callers depend on that signal to ask again.
 */
#include "chattext.h"

#include "app/settings/syntaxcolornotifier.h"
#include "core/extensions/stringx.h"
#include "core/utils/syntaxparser.h"
#include "theme/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJSEngine>
#include <QQmlEngine>

namespace {
// A QPointer, so it turns null when the instance is destroyed and create() then falls back to
// making its own.
QPointer<ChatText> g_instance;
}

// A null theme is accepted: nothing is connected, syntaxColoring() stays false and syntaxHtml()
// uses the default colour throughout.
ChatText::ChatText(Theme* theme, QObject* parent)
    : QObject(parent)
    , m_theme(theme)
{
    if (theme)
        connect(theme, &Theme::changed, this, &ChatText::bump);
}

void ChatText::setInstance(ChatText* instance)
{
    g_instance = instance;
}

ChatText* ChatText::create(QQmlEngine* engine, QJSEngine* scriptEngine)
{
    if (g_instance) {
        // The QML engine deletes a singleton it owns, so ownership is pinned to C++ before the
        // shared instance is handed over.
        QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
        return g_instance;
    }
    // Views and tests that never set one still get placeholders and plain text; the engine
    // owns this one.
    return new ChatText(Theme::create(engine, scriptEngine));
}

// Passing null stops following but keeps the last state, so the colours stay as they were.
void ChatText::follow(SyntaxColorNotifier* notifier)
{
    if (m_notifier == notifier)
        return;
    // Drops every connection from the old notifier to this object; otherwise its later changes
    // would overwrite the new one's state.
    if (m_notifier)
        disconnect(m_notifier, nullptr, this, nullptr);
    m_notifier = notifier;
    if (notifier) {
        connect(notifier, &SyntaxColorNotifier::changed, this,
            [this, notifier] { setSyntaxColorState(notifier->state()); });
        // The signal reports only later changes, so the present state is taken over here.
        setSyntaxColorState(notifier->state());
    }
}

void ChatText::setSyntaxColorState(const SyntaxColorState& state)
{
    // An equal state leaves the revision alone, which spares bindings a needless rebuild of their
    // text.
    if (state == m_state)
        return;
    m_state = state;
    bump();
}

void ChatText::bump()
{
    // Raised before the signal, so a binding that re-reads the revision in response sees a new
    // number.
    ++m_revision;
    emit syntaxColorsChanged();
}

bool ChatText::syntaxColoring() const
{
    return m_theme && m_state.enabled() && m_state.hasActiveMapping(m_theme->activeTheme());
}

QString ChatText::replacePlaceholders(
    const QString& text, const QString& characterName, const QString& userName)
{
    return StringX::replacePlaceholders(text, characterName, userName);
}

// Adjacent plain text has to arrive as one span to count: two spans, even if both were plain, give
// false.
bool ChatText::isPlainSyntax(const QString& text)
{
    const QList<SyntaxSpan> spans = parseSyntax(text);
    return spans.isEmpty()
        || (spans.size() == 1 && spans.constFirst().category == SyntaxCategory::plain);
}

// Parses the text into spans and wraps each in its own styled span, inside an outer one whose
// pre-wrap keeps runs of spaces.
QString ChatText::syntaxHtml(const QString& text, const QColor& defaultColor) const
{
    const SyntaxColorState::Mapping mapping
        = m_theme ? m_state.mappingFor(m_theme->activeTheme()) : SyntaxColorState::Mapping {};
    const QVariantList pool = m_theme ? m_theme->syntaxColors() : QVariantList {};
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap;\">");
    for (const SyntaxSpan& span : parseSyntax(text)) {
        QColor color = defaultColor;
        // A category without a mapping reads as 0. Other indexes are clamped to the pool: with 5
        // colours, 9 picks entry 4 and -2 picks entry 0.
        const int index = mapping.value(span.category, 0);
        // Index 0 is the theme's text colour, which means "keep the default".
        if (index != 0 && !pool.isEmpty())
            color = pool.at(std::clamp(index, 0, int(pool.size()) - 1)).value<QColor>();
        QString style = QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb));
        if (span.category == SyntaxCategory::action)
            style += QStringLiteral(" font-style: italic;");
        else if (span.category == SyntaxCategory::boldEmphasis)
            style += QStringLiteral(" font-weight: 700;");
        // Escaping comes before the line breaks are inserted; the other way round, each <br> would
        // be escaped and shown as text.
        QString escaped = span.text.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        // Both values go into one arg() call, so a "%1" or "%2" typed in the message is not taken
        // for a placeholder.
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, escaped);
    }
    html += QStringLiteral("</span>");
    return html;
}

void ChatText::copyToClipboard(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString ChatText::plainHtml(const QString& text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}
