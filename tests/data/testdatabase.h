#pragma once

#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/schemamigrator.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>

// Small helpers shared by the database tests.
namespace TestDatabase {

// A connection that prepares the file exactly as the app does on open.
inline std::unique_ptr<Connection> open(const QString& path)
{
    auto connection = std::make_unique<Connection>(path);
    connection->setOpenAction(&SchemaMigrator::prepare);
    connection->ensureOpen();
    return connection;
}

inline qint64 count(Connection& connection, const QString& table, const QString& where = {})
{
    const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(table)
        + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
    return connection.selectValue(sql).toLongLong();
}

inline QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs `body` on the database's worker and waits for it.
template <typename Body> auto runNow(AppDatabase& database, Body body)
{
    return BlockingWait::wait(database.run(body));
}

} // namespace TestDatabase
