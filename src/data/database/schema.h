#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The description of every table: what the create statements are generated from, what the
// write layer checks (required columns, name lengths) and what tells which tables a delete
// reaches through the foreign keys.
namespace Schema {

constexpr int currentVersion = 6;

enum class ColumnType { Integer, Text, Flag, Timestamp };

enum class OnDelete { None, Cascade, SetNull };

struct ColumnInfo {
    QString name; // SQL column, lower snake case
    QString field; // record field, lower camel case
    ColumnType type = ColumnType::Text;
    bool nullable = false;
    QString defaultSql; // empty: no default
    bool primaryKey = false; // PRIMARY KEY AUTOINCREMENT
    bool unique = false;
    QString referencesTable; // empty: no foreign key
    OnDelete onDelete = OnDelete::None;
    int minLength = 0; // length rule checked by the write layer; 0 = none
    int maxLength = 0;

    bool isRequiredOnInsert() const { return !nullable && defaultSql.isEmpty() && !primaryKey; }
    QString definition() const;
};

struct TableInfo {
    QString name;
    QList<ColumnInfo> columns;
    QStringList primaryKey; // composite primary key of the link tables
    QStringList uniqueTogether; // table-level UNIQUE pair

    const ColumnInfo* column(QStringView name) const;
    QString createStatement() const;
};

struct IndexInfo {
    QString name;
    QString statement;
};

// The fifteen tables, in creation order.
const QList<TableInfo>& tables();
const TableInfo& table(QStringView name);
// The fourteen indexes, in creation order.
const QList<IndexInfo>& indexes();
const IndexInfo& index(QStringView name);

// Every table whose rows a delete from `table` may change through ON DELETE actions, `table`
// itself included.
QSet<QString> deleteReach(const QString& table);

} // namespace Schema
