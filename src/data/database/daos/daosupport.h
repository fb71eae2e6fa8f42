#pragma once

#include "data/database/connection.h"
#include "data/database/statement.h"
#include "data/database/tables/value.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// Small pieces shared by the data-access objects: reading rows into row records and the
// "update the row with the record's id" rule of the library and lorebook stores.
namespace DaoSupport {

template <typename Row>
QList<Row> selectRows(
    Connection& connection, const QString& sql, const QVariantList& arguments = {})
{
    Statement statement = connection.prepare(sql);
    statement.bindAll(arguments);
    QList<Row> rows;
    while (statement.step())
        rows.append(Row::fromStatement(statement));
    return rows;
}

template <typename Row>
std::optional<Row> selectOptional(
    Connection& connection, const QString& sql, const QVariantList& arguments = {})
{
    Statement statement = connection.prepare(sql);
    statement.bindAll(arguments);
    if (!statement.step())
        return std::nullopt;
    return Row::fromStatement(statement);
}

// Writes every column an update record carries to the row named by the record's `id`; absent
// columns keep their stored values. The record must carry every column an insert would need
// and an id, otherwise InvalidDataException is raised and nothing is written. Returns the number
// of rows changed (0 when no row has that id).
int updateById(Connection& connection, const QString& table, const ColumnValues& values);

// The id an update record carries, if any.
std::optional<qint64> idOf(const ColumnValues& values);

// A JSON array of the ids, for binding a whole list to one parameter:
// "... WHERE id IN (SELECT value FROM json_each(?))". One parameter keeps the statement text fixed
// and cannot run into SQLite's limit on the number of parameters.
QString idArray(const QList<qint64>& ids);

} // namespace DaoSupport
