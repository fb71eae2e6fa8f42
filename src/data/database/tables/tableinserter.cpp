#include "tableinserter.h"

#include "data/database/connection.h"
#include "tablewriter.h"

#include <QStringList>

TableInserter::TableInserter(Connection& connection, const QString& table)
    : m_connection(connection)
    , m_table(Schema::table(table))
{
}

qint64 TableInserter::insert(const ColumnValues& given)
{
    TableWriter::validate(m_table, given, true);
    const ColumnValues values = TableWriter::withDefaultTimestamps(m_table, given);
    if (values.isEmpty())
        return TableWriter::insert(m_connection, m_table, values);

    QStringList columns;
    QVariantList arguments;
    for (const auto& [name, value] : values) {
        columns << QLatin1Char('"') + name + QLatin1Char('"');
        arguments << value;
    }
    const QString columnList = columns.join(QStringLiteral(", "));
    auto found = m_statements.find(columnList);
    if (found == m_statements.end()) {
        QStringList placeholders;
        for (qsizetype i = 0; i < columns.size(); ++i)
            placeholders << QStringLiteral("?");
        const QString sql
            = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                  .arg(m_table.name, columnList, placeholders.join(QStringLiteral(", ")));
        found = m_statements
                    .emplace(columnList, std::make_unique<Statement>(m_connection.prepare(sql)))
                    .first;
    }
    Statement& statement = *found->second;
    statement.reset();
    statement.bindAll(arguments);
    statement.execute();
    return m_connection.lastInsertRowId();
}
