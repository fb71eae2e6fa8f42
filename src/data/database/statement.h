#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

struct sqlite3_stmt;
class Connection;

// One prepared statement. Parameters bind by 1-based position; columns read by position or by
// name. Text is UTF-8 in SQLite and UTF-16 here. QDateTime parameters are written in the time
// stamp text form, and dateTime() reads it back.
class Statement {
public:
    Statement(Connection& connection, sqlite3_stmt* statement, QSet<QString> writtenTables,
        QSet<QString> deletedFrom);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    Statement(const Statement&) = delete;
    ~Statement();

    Statement& bind(int index, const QVariant& value);
    Statement& bindAll(const QVariantList& values);
    // Typed forms for rows bound by the thousand, without a QVariant per value. A null QString
    // is bound as empty text, as bind() does.
    Statement& bindInt64(int index, qint64 value);
    Statement& bindNull(int index);
    Statement& bindText(int index, QStringView text);
    // Text already in UTF-8; the bytes are kept (shared, not copied) while SQLite may read them.
    Statement& bindUtf8(int index, const QByteArray& utf8);

    // Advances to the next row; false once the statement has finished.
    bool step();
    // Runs the statement to its end, ignoring any rows.
    void execute();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(QStringView name) const;

    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    // The text as SQLite holds it (UTF-8), without a conversion; valid until the next step().
    QByteArrayView utf8(int column) const;
    bool flag(int column) const { return int64(column) != 0; }
    QDateTime dateTime(int column) const;
    QVariant value(int column) const;

    bool isNull(QStringView name) const { return isNull(columnIndex(name)); }
    qint64 int64(QStringView name) const { return int64(columnIndex(name)); }
    double real(QStringView name) const { return real(columnIndex(name)); }
    QString text(QStringView name) const { return text(columnIndex(name)); }
    bool flag(QStringView name) const { return flag(columnIndex(name)); }
    QDateTime dateTime(QStringView name) const { return dateTime(columnIndex(name)); }
    QVariant value(QStringView name) const { return value(columnIndex(name)); }

    std::optional<qint64> optionalInt64(QStringView name) const;
    std::optional<QString> optionalText(QStringView name) const;
    std::optional<QDateTime> optionalDateTime(QStringView name) const;

private:
    Connection& m_connection;
    sqlite3_stmt* m_statement;
    QSet<QString> m_writtenTables;
    QSet<QString> m_deletedFrom;
    quint64 m_notedRound = 0; // Connection::writeRound() when the writes were last noted
    // Column names, read once; records read their columns in order, so the next lookup
    // usually hits the column after the previous one.
    mutable QStringList m_columnNames;
    mutable int m_nextColumn = 0;
    // The UTF-8 of the texts bound, by parameter: SQLite reads them where they lie rather than
    // copying each, so they are kept until the binding is cleared or replaced (reset(), another
    // bind() to the same place) or the statement is finalized.
    std::vector<QByteArray> m_boundTexts;

    void keepText(int index, QByteArray utf8);
};
