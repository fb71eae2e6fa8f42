#pragma once

#include "data/database/schema.h"
#include "value.h"

#include <QString>
#include <QVariantList>

class Connection;

// Inserts and updates built from update records. Before anything is sent to SQLite the values
// are checked against the column rules: every required column present on insert, names within
// their length. A value that breaks a rule raises InvalidDataException and nothing is written.
namespace TableWriter {

void validate(const Schema::TableInfo& table, const ColumnValues& values, bool inserting);

// `values` plus now for every time stamp column with a default that it leaves out, so every
// stored time has the one form that sorts by instant (see Timestamp).
ColumnValues withDefaultTimestamps(const Schema::TableInfo& table, ColumnValues values);

// Returns the new row id.
qint64 insert(Connection& connection, const Schema::TableInfo& table, const ColumnValues& values);

// Updates the rows matching `where` (an SQL condition with positional parameters); returns the
// number of rows changed. An update with no present field changes nothing.
int update(Connection& connection, const Schema::TableInfo& table, const ColumnValues& values,
    const QString& where, const QVariantList& whereArguments);

template <typename Companion>
qint64 insert(Connection& connection, const QString& table, const Companion& record)
{
    return insert(connection, Schema::table(table), record.columnValues());
}

template <typename Companion>
int update(Connection& connection, const QString& table, const Companion& record,
    const QString& where, const QVariantList& whereArguments)
{
    return update(connection, Schema::table(table), record.columnValues(), where, whereArguments);
}

} // namespace TableWriter
