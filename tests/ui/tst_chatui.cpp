// Chat text views driven through Qt Quick Test: the QML test cases sit in chat/.
#include "app/settings/syntaxcolorstate.h"
#include "loopbackserver.h"
#include "screens/chat/chattext.h"
#include "theme/bundledfonts.h"
#include "theme/theme.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

// What QML tests need beyond the views: a server on 127.0.0.1 that counts what reaches it, and
// the syntax colour choices.
class ChatTestSupport : public QObject {
    Q_OBJECT

public:
    explicit ChatTestSupport(ChatText& chatText)
        : m_chatText(chatText)
    {
    }

    Q_INVOKABLE QString serverUrl() const { return m_server.baseUrl(); }
    Q_INVOKABLE int serverRequests() const { return int(m_server.requests().size()); }

    // Colouring on or off, with the given category → colour index choices for one theme.
    Q_INVOKABLE void setSyntaxColors(
        bool enabled, const QString& themeName, const QVariantMap& indexes)
    {
        SyntaxColorState::Mappings mappings;
        const auto theme = LoomwellThemeIds::tryParse(themeName);
        if (theme) {
            for (auto it = indexes.cbegin(); it != indexes.cend(); ++it) {
                if (const auto category = SyntaxCategories::tryParse(it.key()))
                    mappings[*theme][*category] = it.value().toInt();
            }
        }
        m_chatText.setSyntaxColorState(SyntaxColorState(enabled, mappings));
    }

private:
    ChatText& m_chatText;
    LoopbackServer m_server;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        BundledFonts::load({ m_theme.uiFont(), m_theme.chatFont() });
        m_support = std::make_unique<ChatTestSupport>(m_chatText);
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        Theme::setInstance(&m_theme);
        ChatText::setInstance(&m_chatText);
        engine->rootContext()->setContextProperty(QStringLiteral("support"), m_support.get());
    }

private:
    Theme m_theme { LoomwellThemeId::standard };
    ChatText m_chatText { &m_theme };
    std::unique_ptr<ChatTestSupport> m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(chatui, Setup)

#include "tst_chatui.moc"
