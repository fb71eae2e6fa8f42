#include "app/appcontext.h"
#include "app/standarddocumentsdirectory.h"
#include "clirunner.h"
#include "clisender.h"
#include "core/platform/securestorage.h"
#include "data/database/appdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

// loomwell-cli: the app's core without the window, for bulk imports, backups of chats and
// scripted settings. See the README.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    // The app's own database unless --db names another.
    const QString documents = StandardDocumentsDirectory().path();
    QString database = QDir(documents).filePath(QStringLiteral("loomwell.db"));
    const bool ownLibrary = !(arguments.size() >= 2 && arguments.first() == QLatin1String("--db"));
    if (!ownLibrary) {
        database = arguments.at(1);
        arguments = arguments.mid(2);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Asked for help, or given nothing to do: the usage, without opening (or creating) a library.
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help")
        || arguments.first() == QLatin1String("-h")) {
        (arguments.isEmpty() ? err : out) << CliRunner::usage();
        return arguments.isEmpty() ? 2 : 0;
    }
    // The app makes its documents folder when a new user has none; so does the tool. A folder
    // named with --db is the caller's and must exist.
    if (ownLibrary)
        QDir().mkpath(documents);
    // Sending works without a Secret Service (a local endpoint needs no key); every other use
    // of the store must reach the real one or fail.
    AppContext::Platform platform;
    if (arguments.value(0) == QLatin1String("send"))
        platform.secureStorage = CliSender::secureStorage(err);
    AppContext app(std::make_unique<AppDatabase>(database), std::move(platform));
    CliRunner runner(app, out, err);
    const int code = runner.run(arguments);
    out.flush();
    err.flush();
    return code;
}
