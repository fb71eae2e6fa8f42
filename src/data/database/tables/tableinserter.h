#pragma once

#include "data/database/schema.h"
#include "data/database/statement.h"
#include "value.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class Connection;

// Inserts many rows into one table, as TableWriter::insert does (the same checks, the same
// time stamps), but prepares the statement for each distinct set of columns only once: a chat
// import of ten thousand messages would otherwise spend most of its time compiling SQL.
class TableInserter {
public:
    TableInserter(Connection& connection, const QString& table);

    // Returns the new row id. Throws InvalidDataException like TableWriter::insert.
    qint64 insert(const ColumnValues& given);
    template <typename Companion> qint64 insertRecord(const Companion& record)
    {
        return insert(record.columnValues());
    }

private:
    Connection& m_connection;
    const Schema::TableInfo& m_table;
    // By the names of the columns given, in their order.
    std::map<QStringList, std::unique_ptr<Statement>> m_statements;
};
