#include "app/common/openedfiles.h"
#include "app/standarddocumentsdirectory.h"
#include "core/platform/instancechannel.h"
#include "ui/loomwellapplication.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Loomwell"));
    QGuiApplication::setOrganizationName(QStringLiteral("Loomwell"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LOOMWELL_VERSION));
    // Ties the window to the launcher entry (its icon and name in the taskbar).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.loomwell.Loomwell"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/loomwell.png")));

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Role-play chat with AI characters. Files given are imported: character "
                       "cards, lorebooks, presets and chat files."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption open(QStringLiteral("open"),
        QStringLiteral("Start at LOCATION, a place of the app such as /chat/12."),
        QStringLiteral("LOCATION"));
    options.addOption(open);
    options.addPositionalArgument(QStringLiteral("files"),
        QStringLiteral("Character cards, lorebooks, presets or chat files to import."),
        QStringLiteral("[FILE...]"));
    options.process(app);
    const QStringList files
        = OpenedFiles::localPaths(options.positionalArguments(), QDir::currentPath());

    const QString documents = StandardDocumentsDirectory().path();
    // One window per library: a second start hands its files to the first and ends.
    InstanceChannel instances(LoomwellApplication::databasePathIn(documents));
    if (!instances.claim()) {
        if (instances.handOver(files))
            return 0;
        std::fputs("Loomwell is already running but does not answer.\n", stderr);
        return 1;
    }

    LoomwellApplication loomwell(documents);
    // Before the start: opening the library runs the event loop, and a second start may hand
    // over its files then; they wait for the library like the ones of this start.
    QObject::connect(
        &instances, &InstanceChannel::requested, &loomwell, &LoomwellApplication::openFiles);
    if (!loomwell.start(options.value(open)))
        return 1;
    if (!files.isEmpty())
        loomwell.openFiles(files);
    return app.exec();
}
