/*
 * Carries one prepared SQLite statement from binding through stepping and reading columns to
 * finalizing. A run goes bind, step() until it returns false, then reset() before binding again,
 * since SQLite refuses new bindings on a statement in mid-run. Non-null texts end in keepText(),
 * which hands SQLite a pointer and keeps the bytes alive in m_boundTexts. step() also tells the
 * connection which tables were written. Reads by name go through columnIndex() and then by
 * position.
 */
#include "statement.h"

#include "connection.h"
#include "core/errors/databaseexception.h"
#include "timestamp.h"

#include <sqlite3.h>

Statement::Statement(Connection& connection, sqlite3_stmt* statement, QSet<QString> writtenTables,
    QSet<QString> deletedFrom)
    : m_connection(connection)
    , m_statement(statement)
    , m_writtenTables(std::move(writtenTables))
    , m_deletedFrom(std::move(deletedFrom))
{
}

// The source's handle becomes null, so the statement keeps a single owner. Moving the vector
// leaves the text buffers in place, so the pointers SQLite holds stay valid.
Statement::Statement(Statement&& other) noexcept
    : m_connection(other.m_connection)
    , m_statement(std::exchange(other.m_statement, nullptr))
    , m_writtenTables(std::move(other.m_writtenTables))
    , m_deletedFrom(std::move(other.m_deletedFrom))
    , m_notedRound(other.m_notedRound)
    , m_columnNames(std::move(other.m_columnNames))
    , m_nextColumn(other.m_nextColumn)
    , m_boundTexts(std::move(other.m_boundTexts))
{
}

Statement::~Statement()
{
    // Null after a move. Members are destroyed after this body, so the bound texts outlive the
    // statement that points at them.
    if (m_statement)
        sqlite3_finalize(m_statement);
}

Statement& Statement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        // A null QString is still text: only an empty QVariant means SQL NULL.
        if (value.metaType().id() == QMetaType::QString)
            rc = sqlite3_bind_text(m_statement, index, "", 0, SQLITE_STATIC);
        else
            rc = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.metaType().id()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_statement, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLite copies the blob here because the local array is gone when this case ends;
            // unlike texts, blobs are not kept in m_boundTexts.
            rc = sqlite3_bind_blob64(
                m_statement, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime:
            keepText(index, Timestamp::encodeUtf8(value.toDateTime()));
            return *this;
        default:
            keepText(index, value.toString().toUtf8());
            return *this;
        }
    }
    if (rc != SQLITE_OK)
        m_connection.throwError(rc);
    return *this;
}

Statement& Statement::bindInt64(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_statement, index, value);
    if (rc != SQLITE_OK)
        m_connection.throwError(rc);
    return *this;
}

Statement& Statement::bindNull(int index)
{
    const int rc = sqlite3_bind_null(m_statement, index);
    if (rc != SQLITE_OK)
        m_connection.throwError(rc);
    return *this;
}

Statement& Statement::bindText(int index, QStringView text)
{
    keepText(index, text.toUtf8());
    return *this;
}

Statement& Statement::bindUtf8(int index, const QByteArray& utf8)
{
    keepText(index, utf8);
    return *this;
}

void Statement::keepText(int index, QByteArray utf8)
{
    // Null bytes would bind SQL NULL; a null text is still text.
    if (utf8.isNull())
        utf8 = QByteArray("");
    // A chat import binds megabytes of text; SQLite's own copy of each would double that.
    const int rc = sqlite3_bind_text64(
        m_statement, index, utf8.constData(), quint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        m_connection.throwError(rc);
    // Sized once to the full parameter count: with five parameters, binding 3 first grows the list
    // from 0 to 5 and fills slot 2. SQLite has already refused an index outside the statement.
    if (m_boundTexts.size() < size_t(index))
        m_boundTexts.resize(size_t(sqlite3_bind_parameter_count(m_statement)));
    // Only now is the text bound before (if any) let go: SQLite holds the new one.
    m_boundTexts[size_t(index - 1)] = std::move(utf8);
}

// List position 0 goes to parameter 1. A list longer than the statement's parameters fails with
// SQLite's range error; a shorter one leaves the remaining parameters as they were.
Statement& Statement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // sqlite3_step's own code is generic; the extended code sits on the connection.
        m_connection.throwError(rc);
    }
    // Within one write round the tables are noted once, so a statement returning many rows does
    // not report them for each row. This comes before statementFinished(), so the connection knows
    // the tables by the time it hears of the end.
    if (m_notedRound != m_connection.writeRound()) {
        m_connection.noteWrites(m_writtenTables, m_deletedFrom);
        m_notedRound = m_connection.writeRound();
    }
    if (rc == SQLITE_DONE)
        m_connection.statementFinished();
    return rc == SQLITE_ROW;
}

void Statement::execute()
{
    while (step()) { }
}

void Statement::reset()
{
    // The return code is ignored because it only repeats the error of the last step, which step()
    // has already passed on.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    // Only after the bindings are cleared: until then SQLite may read the texts.
    for (QByteArray& text : m_boundTexts)
        text.clear();
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

int Statement::columnIndex(QStringView name) const
{
    if (m_columnNames.isEmpty()) {
        const int count = columnCount();
        for (int i = 0; i < count; ++i)
            m_columnNames << columnName(i);
    }
    const int count = int(m_columnNames.size());
    // The search starts after the last hit and wraps round. With three columns and m_nextColumn at
    // 2, looking for column 0 tries 2, then 0, and leaves m_nextColumn at 1. If two columns share
    // a name, the first one met from that point is returned.
    for (int step = 0; step < count; ++step) {
        const int i = (m_nextColumn + step) % count;
        if (m_columnNames.at(i) == name) {
            m_nextColumn = (i + 1) % count;
            return i;
        }
    }
    throw DatabaseException(SQLITE_RANGE, SQLITE_RANGE,
        QStringLiteral("No column named %1 in the result").arg(name.toString()));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

qint64 Statement::int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QString Statement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // The length is asked for after the text, since sqlite3_column_text may convert the value and
    // change its byte count.
    const int size = sqlite3_column_bytes(m_statement, column);
    return QString::fromUtf8(data, size);
}

QByteArray Statement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    const int size = sqlite3_column_bytes(m_statement, column);
    return QByteArray(data, size);
}

QByteArrayView Statement::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

QDateTime Statement::dateTime(int column) const
{
    return Timestamp::decode(text(column));
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return int64(column);
    case SQLITE_FLOAT:
        return real(column);
    case SQLITE_BLOB:
        return blob(column);
    case SQLITE_NULL:
        return {};
    default:
        return text(column);
    }
}

std::optional<qint64> Statement::optionalInt64(QStringView name) const
{
    // The name is looked up once and both reads use the position; a second lookup by name would
    // start past this column and go round the whole list to find it again.
    const int column = columnIndex(name);
    return isNull(column) ? std::nullopt : std::optional<qint64>(int64(column));
}

std::optional<QString> Statement::optionalText(QStringView name) const
{
    const int column = columnIndex(name);
    return isNull(column) ? std::nullopt : std::optional<QString>(text(column));
}

std::optional<QDateTime> Statement::optionalDateTime(QStringView name) const
{
    const int column = columnIndex(name);
    return isNull(column) ? std::nullopt : std::optional<QDateTime>(dateTime(column));
}
