// The self-contained pieces of the chat screen, driven through Qt Quick Test: the QML test cases
// sit in chat/.
#include "appbridge.h"
#include "theme/bundledfonts.h"
#include "theme/theme.h"

#include <QLocale>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // A fixed locale, so that grouped numbers read the same on every machine.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        BundledFonts::load({ m_theme.uiFont(), m_theme.chatFont() });
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        Theme::setInstance(&m_theme);
        // No database behind it: the pieces under test only read its animation preference.
        AppBridge::setInstance(&m_bridge);
    }

private:
    Theme m_theme { LoomwellThemeId::standard };
    AppBridge m_bridge { QString() };
};

QUICK_TEST_MAIN_WITH_SETUP(chatpieces, Setup)

#include "tst_chatpieces.moc"
