#pragma once

#include "../data/testdatabase.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// Helpers shared by the import and export tests.
namespace ImportTest {

// A file of the shared real-world fixtures; tests skip when the folder is not there.
inline QString fixture(const QString& relative)
{
    return QStringLiteral(LOOMWELL_FIXTURES_DIR "/") + relative;
}

inline qint64 rows(AppDatabase& database, const QString& table, const QString& where = {})
{
    auto body = [table, where](Connection& c) { return TestDatabase::count(c, table, where); };
    return TestDatabase::runNow(database, body);
}

// Writes `bytes` to `path`, replacing what is there; returns the path.
inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace ImportTest
