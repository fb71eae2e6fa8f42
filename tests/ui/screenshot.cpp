// Starts the app on a given documents folder and saves a picture of its window, for looking at
// screens without a display: screenshot DOCUMENTS_DIR OUT.png [DELAY_MS] [THEME_ID]
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/settingsdao.h"
#include "ui/loomwellapplication.h"

#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: screenshot DOCUMENTS_DIR OUT.png [DELAY_MS] [THEME_ID]\n");
        return 2;
    }
    const int delay = args.size() > 3 ? args.at(3).toInt() : 500;
    if (args.size() > 4) {
        AppDatabase database(args.at(1) + QStringLiteral("/loomwell.db"));
        SettingsDao settings(database);
        BlockingWait::wait(settings.setValue(QStringLiteral("theme_id"), args.at(4)));
    }
    LoomwellApplication loomwell(args.at(1));
    if (!loomwell.start())
        return 1;
    QTimer::singleShot(delay, [&] {
        const QImage image = loomwell.window()->grabWindow();
        const bool saved = image.save(args.at(2));
        std::printf("%s %dx%d\n", saved ? "saved" : "failed", image.width(), image.height());
        app.exit(saved ? 0 : 1);
    });
    return app.exec();
}
