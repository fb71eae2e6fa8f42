#pragma once

#include "app/common/libraryfileimport.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

class AppContext;

// The commands of loomwell-cli over one AppContext: imports detected by content, chat export,
// listings, settings and the API key. Each command writes its results to `out`, problems to
// `err`, and returns the process exit code.
class CliRunner {
public:
    CliRunner(AppContext& app, QTextStream& out, QTextStream& err);

    // `arguments` start with the command name; options before it are the caller's business.
    int run(const QStringList& arguments);

    static QString usage();

private:
    int dispatch(const QStringList& arguments);
    int importFiles(const QStringList& arguments);
    int exportChat(const QStringList& arguments);
    int newChat(const QStringList& arguments);
    int send(const QStringList& arguments);
    int list(const QStringList& arguments);
    int config(const QStringList& arguments);
    int setApiKey();
    int search(const QString& query);
    int inspect(const QStringList& arguments);
    int snapshot(const QStringList& arguments);
    int snapshots(const QStringList& arguments);
    int restore(const QStringList& arguments);

    qint64 importOne(
        const QString& path, LibraryFileImport::Kind kind, std::optional<qint64> characterId);

    AppContext& m_app;
    QTextStream& m_out;
    QTextStream& m_err;
};
