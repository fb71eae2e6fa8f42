#pragma once

#include "app/settings/syntaxcolorstate.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;
class SyntaxColorNotifier;
class Theme;

// The text helpers of chat bubbles for QML: placeholder replacement and role-play syntax
// colouring in the active theme's colours.
class ChatText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Whether stored messages are shown syntax-coloured rather than as Markdown: colouring is
    // on and the active theme gives some category a colour of its own.
    Q_PROPERTY(bool syntaxColoring READ syntaxColoring NOTIFY syntaxColorsChanged)
    // Changes whenever coloured text would come out differently; bindings that call
    // syntaxHtml() read it so they are re-evaluated.
    Q_PROPERTY(int syntaxRevision READ syntaxRevision NOTIFY syntaxColorsChanged)

public:
    // Not default-constructible: QML takes the instance from create().
    explicit ChatText(Theme* theme, QObject* parent = nullptr);

    // The instance QML gets. Without one, create() makes one that follows the Theme singleton
    // with colouring off.
    static void setInstance(ChatText* instance);
    static ChatText* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // From then on the notifier's state decides the colours.
    void follow(SyntaxColorNotifier* notifier);
    const SyntaxColorState& syntaxColorState() const { return m_state; }
    void setSyntaxColorState(const SyntaxColorState& state);

    bool syntaxColoring() const;
    int syntaxRevision() const { return m_revision; }

    Q_INVOKABLE static QString replacePlaceholders(
        const QString& text, const QString& characterName, const QString& userName);
    // True when the text has no dialogue, action or emphasis, so it is shown as plain text.
    Q_INVOKABLE static bool isPlainSyntax(const QString& text);
    // Plain text as a safe rich-text fragment: escaped, with its line breaks kept.
    Q_INVOKABLE static QString plainHtml(const QString& text);
    // Puts `text` on the clipboard: a whole message at once, across its paragraphs.
    Q_INVOKABLE static void copyToClipboard(const QString& text);
    // The text as rich text, one run per role-play span: coloured by the active theme's choice
    // for the span's category (defaultColor where there is none), actions italic, emphasis
    // bold. Every run is escaped.
    Q_INVOKABLE QString syntaxHtml(const QString& text, const QColor& defaultColor) const;

signals:
    void syntaxColorsChanged();

private:
    void bump();

    QPointer<Theme> m_theme;
    QPointer<SyntaxColorNotifier> m_notifier;
    SyntaxColorState m_state;
    int m_revision = 0;
};
