/*
 * Builds parameterized INSERT and UPDATE statements from column values and runs them on the given
 * connection. Both paths validate first, so a broken rule throws before any SQL is sent. Inserts
 * then gain default time stamps; updates write just the given columns. TableInserter reuses the
 * validation and time stamp steps for its own cached statements.
 */
#include "tablewriter.h"

#include "core/errors/invaliddataexception.h"
#include "data/database/connection.h"
#include "data/database/timestamp.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace TableWriter {

namespace {

// Double quotes make SQLite read the name as an identifier, so a column called `key` is not taken
// for a keyword.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void checkLength(const Schema::ColumnInfo& column, const QVariant& value)
{
    // A maxLength of 0 means the column has no length rule, so minLength is not checked either.
    // Null has no length to check; validate has already refused it where the column is not
    // nullable.
    if (column.maxLength == 0 || !value.isValid())
        return;
    // A character outside the Basic Multilingual Plane, such as most emoji, counts as 2, so 25 of
    // them fill a limit of 50.
    const qsizetype length = value.toString().size(); // UTF-16 code units
    if (length < column.minLength) {
        throw InvalidDataException(column.field,
            QStringLiteral("Must at least be %1 characters long.").arg(column.minLength));
    }
    if (length > column.maxLength) {
        throw InvalidDataException(column.field,
            QStringLiteral("Must at most be %1 characters long.").arg(column.maxLength));
    }
}

} // namespace

// Stops at the first broken rule. An update is checked only for the columns it gives, while an
// insert must also name every required one. A null value counts as given, so it is the nullable
// check that refuses it.
void validate(const Schema::TableInfo& table, const ColumnValues& values, bool inserting)
{
    for (const auto& [name, value] : values) {
        const Schema::ColumnInfo* column = table.column(name);
        if (!column) {
            throw InvalidDataException(
                name, QStringLiteral("%1 has no column named %2").arg(table.name, name));
        }
        if (!column->nullable && !value.isValid()) {
            throw InvalidDataException(column->field,
                QStringLiteral("%1.%2 cannot be null").arg(table.name, column->field));
        }
        checkLength(*column, value);
    }
    if (!inserting)
        return;
    // A row names a handful of columns: a plain search costs less than building a set for
    // each of the thousands of rows of an import.
    const auto given = [&values](const QString& name) {
        return std::any_of(values.cbegin(), values.cend(),
            [&name](const auto& value) { return value.first == name; });
    };
    for (const Schema::ColumnInfo& column : table.columns) {
        if (column.isRequiredOnInsert() && !given(column.name)) {
            throw InvalidDataException(column.field,
                QStringLiteral("%1.%2 is required, but was not given")
                    .arg(table.name, column.field));
        }
    }
}

// A time stamp the caller gave is kept, even a null one. Missing ones are appended in the table's
// column order, so equal inputs yield equal name lists and TableInserter can reuse its statement.
ColumnValues withDefaultTimestamps(const Schema::TableInfo& table, ColumnValues values)
{
    for (const Schema::ColumnInfo& column : table.columns) {
        if (column.type != Schema::ColumnType::Timestamp || column.defaultSql.isEmpty())
            continue;
        const bool present = std::any_of(values.cbegin(), values.cend(),
            [&column](const auto& value) { return value.first == column.name; });
        if (!present)
            values.append({ column.name, Timestamp::now() });
    }
    return values;
}

qint64 insert(Connection& connection, const Schema::TableInfo& table, const ColumnValues& given)
{
    validate(table, given, true);
    const ColumnValues values = withDefaultTimestamps(table, given);
    QString sql;
    QVariantList arguments;
    // SQLite does not accept an empty column list, so a row made only of defaults needs this form.
    if (values.isEmpty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table.name));
    } else {
        QStringList columns;
        QStringList placeholders;
        for (const auto& [name, value] : values) {
            columns << quoted(name);
            placeholders << QStringLiteral("?");
            arguments << value;
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(quoted(table.name), columns.join(QStringLiteral(", ")),
                      placeholders.join(QStringLiteral(", ")));
    }
    connection.execute(sql, arguments);
    return connection.lastInsertRowId();
}

int update(Connection& connection, const Schema::TableInfo& table, const ColumnValues& values,
    const QString& where, const QVariantList& whereArguments)
{
    // Must precede the early return and the SQL: the column names go into the text, not into
    // parameters.
    validate(table, values, false);
    if (values.isEmpty())
        return 0;
    QStringList assignments;
    QVariantList arguments;
    for (const auto& [name, value] : values) {
        assignments << quoted(name) + QStringLiteral(" = ?");
        arguments << value;
    }
    // The SET placeholders come before those of `where`, so their values must too: two assignments
    // and `id = ?` bind as first value, second value, id.
    arguments << whereArguments;
    // `where` is inserted as it stands and must not be empty, or the statement ends in a bare
    // WHERE. Passing all three texts to one arg() call keeps a `%1` inside `where` from being
    // replaced.
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(quoted(table.name), assignments.join(QStringLiteral(", ")), where);
    return connection.execute(sql, arguments);
}

} // namespace TableWriter
