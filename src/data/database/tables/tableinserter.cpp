/*
 * Checks each row, adds its time stamps, then runs a cached INSERT chosen by the row's column
 * names. Values travel only as bound parameters, so rows with the same columns share one
 * statement.
 */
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
    // With no columns there is no list to build, so TableWriter::insert handles the row with
    // DEFAULT VALUES.
    if (values.isEmpty())
        return TableWriter::insert(m_connection, m_table, values);

    QStringList names;
    names.reserve(values.size());
    // Order counts: (chat_id, role) and (role, chat_id) get separate statements, which keeps each
    // placeholder matched to its value.
    for (const auto& [name, value] : values)
        names.append(name);
    auto found = m_statements.find(names);
    if (found == m_statements.end()) {
        QStringList columns;
        QStringList placeholders;
        for (const QString& name : names) {
            columns << QLatin1Char('"') + name + QLatin1Char('"');
            placeholders << QStringLiteral("?");
        }
        const QString sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                .arg(m_table.name, columns.join(QStringLiteral(", ")),
                                    placeholders.join(QStringLiteral(", ")));
        found = m_statements.emplace(names, std::make_unique<Statement>(m_connection.prepare(sql)))
                    .first;
    }
    Statement& statement = *found->second;
    // SQLite accepts new bindings only after a statement that has run is reset.
    statement.reset();
    for (qsizetype i = 0; i < values.size(); ++i)
        statement.bind(int(i + 1), values.at(i).second);
    statement.execute();
    return m_connection.lastInsertRowId();
}
