// Renders the widget gallery in one theme and saves a picture of it, for checking how the
// common controls look: widgetgalleryshot OUT.png [THEME_ID] [loading|dialog|menu] [AVATAR_IMAGE]
#include "theme/bundledfonts.h"
#include "theme/theme.h"

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

int main(int argc, char* argv[])
{
    // Qt removes the options it handles itself, so the positions below are counted in the
    // remaining arguments, with the program name at 0.
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(
            stderr, "usage: widgetgalleryshot OUT.png [THEME_ID] [loading|dialog|menu] [AVATAR]\n");
        return 2;
    }
    // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Theme theme(LoomwellThemeId::standard);
    // Comes before the font loading, which asks the theme for its font names.
    if (args.size() > 2)
        theme.setTheme(args.at(2));
    BundledFonts::load({ theme.uiFont(), theme.chatFont() });
    // Must precede loadData, since the window's colour is bound to Theme as soon as the QML is
    // created.
    Theme::setInstance(&theme);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(
        QByteArrayLiteral("import QtQuick\nimport Loomwell\n"
                          "Window { width: 420; height: 2300; visible: true\n"
                          "  color: Theme.scaffoldBg\n"
                          "  WidgetGallery { objectName: 'gallery'; anchors.fill: parent } }"));
    // Broken QML leaves no root object; this exits with 1, while wrong usage exits with 2.
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    auto* gallery = window->findChild<QObject*>(QStringLiteral("gallery"));
    // Any other word shows the plain gallery, which is how to pass an avatar image without a
    // special mode.
    const QString mode = args.size() > 3 ? args.at(3) : QString();
    gallery->setProperty("showLoading", mode == QLatin1String("loading"));
    if (mode == QLatin1String("dialog"))
        QMetaObject::invokeMethod(gallery, "demoConfirm");
    if (mode == QLatin1String("menu"))
        QMetaObject::invokeMethod(gallery, "demoMenu");
    if (args.size() > 4)
        gallery->setProperty("avatarPath", args.at(4));
    // The delay lets the event loop draw the window and open any dialog or menu before the grab.
    // The captured locals stay alive because main remains in exec until the callback ends it.
    QTimer::singleShot(700, &app, [&] {
        const QImage image = window->grabWindow();
        const bool saved = image.save(args.at(1));
        std::printf("%s %dx%d\n", saved ? "saved" : "failed", image.width(), image.height());
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
