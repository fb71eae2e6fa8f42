/*
 * Turns a record's column values into an update of one row by its id, and a list of ids into one
 * JSON text. updateById checks the record, takes its id through idOf and passes the other columns
 * to TableWriter.
 */
#include "daosupport.h"

#include "core/errors/invaliddataexception.h"
#include "data/database/schema.h"
#include "data/database/tables/tablewriter.h"

#include <QStringList>

namespace DaoSupport {

int updateById(Connection& connection, const QString& tableName, const ColumnValues& values)
{
    const Schema::TableInfo& table = Schema::table(tableName);
    // An update record stands for the whole row: it must be complete enough to be inserted.
    TableWriter::validate(table, values, true);
    const std::optional<qint64> id = idOf(values);
    if (!id) {
        throw InvalidDataException(QStringLiteral("id"),
            QStringLiteral("%1.id is required for an update, but was not given").arg(tableName));
    }
    // The id goes only into the WHERE clause, not among the columns to set.
    ColumnValues columns;
    for (const auto& column : values) {
        if (column.first != QLatin1String("id"))
            columns.append(column);
    }
    return TableWriter::update(connection, table, columns, QStringLiteral("id = ?"), { *id });
}

std::optional<qint64> idOf(const ColumnValues& values)
{
    for (const auto& [name, value] : values) {
        // An invalid id value is skipped like an absent one, so updateById throws for both.
        if (name == QLatin1String("id") && value.isValid())
            return value.toLongLong();
    }
    return std::nullopt;
}

QString idArray(const QList<qint64>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (const qint64 id : ids)
        texts << QString::number(id);
    // Ids 3 and 7 give [3,7]; an empty list gives [].
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace DaoSupport
