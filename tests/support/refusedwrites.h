#pragma once

#include "data/database/connection.h"

#include <QString>
#include <QTest>

// A full disk and a library that cannot be written, made on any file without a small disk:
// SQLite is told the file may not grow past the pages it has, or may not be written at all.
namespace RefusedWrites {

// Data rows: the `pragma` that brings the fault about (with %1 for the page count), and the
// `title` and `message` the user must read.
inline void addRows()
{
    QTest::addColumn<QString>("pragma");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("full disk") << "PRAGMA max_page_count = %1"
                               << "Disk Full"
                               << "Not enough disk space to save: free some space and try again.";
    QTest::newRow("read-only library")
        << "PRAGMA query_only = ON"
        << "Cannot Save"
        << "Cannot save: the disk or folder is read-only. Make it writable and try again.";
}

inline void bringAbout(Connection& connection, const QString& pragma)
{
    const qint64 pages = connection.selectValue(QStringLiteral("PRAGMA page_count")).toLongLong();
    connection.execute(pragma.arg(pages));
}

inline void lift(Connection& connection)
{
    connection.execute(QStringLiteral("PRAGMA query_only = OFF"));
    connection.execute(QStringLiteral("PRAGMA max_page_count = 1073741823"));
}

} // namespace RefusedWrites
