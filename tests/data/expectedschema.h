#pragma once

#include <QList>
#include <QString>

#include <utility>

// The schema a current database must have, written out by hand: each table's CREATE statement
// as SQLite stores it, and each index's statement. Tests compare real files against these.
namespace ExpectedSchema {

// (table, statement) in creation order.
const QList<std::pair<QString, QString>>& tables();
QString table(const QString& name);
QString index(const QString& name);
// (index, statement) in creation order.
const QList<std::pair<QString, QString>>& indexes();

} // namespace ExpectedSchema
