/*
 * Starts the windowed app at the place given by --open, or with an empty string without it, and
 * returns 1 when the start fails.
 */
#include "app/standarddocumentsdirectory.h"
#include "ui/loomwellapplication.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Loomwell"));
    QGuiApplication::setOrganizationName(QStringLiteral("Loomwell"));

    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption open(QStringLiteral("open"),
        QStringLiteral("Start at LOCATION, a place of the app such as /chat/12."),
        QStringLiteral("LOCATION"));
    options.addOption(open);
    // Handles --help and unknown options by ending the process here, before the
    // LoomwellApplication exists.
    options.process(app);

    LoomwellApplication loomwell(StandardDocumentsDirectory().path());
    if (!loomwell.start(options.value(open)))
        return 1;
    return app.exec();
}
