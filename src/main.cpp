#include "app/standarddocumentsdirectory.h"
#include "ui/loomwellapplication.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Loomwell"));
    QGuiApplication::setOrganizationName(QStringLiteral("Loomwell"));

    LoomwellApplication loomwell(StandardDocumentsDirectory().path());
    if (!loomwell.start())
        return 1;
    return app.exec();
}
