/*
 * Keeps settings as JSON text in the `settings` table and turns them back into typed values.
 * Writes pass through encode into an upsert; reads fetch the text and hand it to decode, after
 * which getString and getBool check the JSON type and refuse a mismatch. The asynchronous methods
 * only carry copies of their arguments to the static ones through the database's run.
 */
#include "settingsdao.h"

#include "core/errors/valueerrors.h"
#include "core/utils/orderedjson.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/transaction.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// These words end up in the ValueTypeError messages, as in "holds a number, not a text".
QString typeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("flag");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("text");
    case QJsonValue::Array:
        return QStringLiteral("list");
    case QJsonValue::Object:
        return QStringLiteral("map");
    default:
        return QStringLiteral("null");
    }
}

} // namespace

SettingsDao::SettingsDao(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<std::optional<QString>> SettingsDao::getString(QString key)
{
    auto body = [key](Connection& c) { return getString(c, key); };
    co_return co_await m_database.run(body);
}

QCoro::Task<std::optional<bool>> SettingsDao::getBool(QString key)
{
    auto body = [key](Connection& c) { return getBool(c, key); };
    co_return co_await m_database.run(body);
}

QCoro::Task<QMap<QString, QJsonValue>> SettingsDao::getAllSettings()
{
    auto body = [](Connection& c) { return getAllSettings(c); };
    co_return co_await m_database.run(body);
}

QCoro::Task<void> SettingsDao::setValue(QString key, QJsonValue value)
{
    auto body = [key, value](Connection& c) { setValue(c, key, value); };
    co_await m_database.run(body);
}

QCoro::Task<void> SettingsDao::setValues(QList<std::pair<QString, QJsonValue>> values)
{
    auto body = [values](Connection& c) { setValues(c, values); };
    co_await m_database.run(body);
}

std::optional<QString> SettingsDao::getString(Connection& connection, const QString& key)
{
    const std::optional<QJsonValue> value = read(connection, key);
    // A key without a row and a stored JSON null look the same to the caller from here on.
    if (!value || value->isNull())
        return std::nullopt;
    if (!value->isString()) {
        throw ValueTypeError(
            QStringLiteral("The setting %1 holds a %2, not a text").arg(key, typeName(*value)));
    }
    return value->toString();
}

std::optional<bool> SettingsDao::getBool(Connection& connection, const QString& key)
{
    const std::optional<QJsonValue> value = read(connection, key);
    if (!value || value->isNull())
        return std::nullopt;
    // Nothing is converted: a stored 1 or a quoted "true" throws instead of counting as true.
    if (!value->isBool()) {
        throw ValueTypeError(
            QStringLiteral("The setting %1 holds a %2, not a flag").arg(key, typeName(*value)));
    }
    return value->toBool();
}

QMap<QString, QJsonValue> SettingsDao::getAllSettings(Connection& connection)
{
    QMap<QString, QJsonValue> settings;
    Statement statement = connection.prepare(QStringLiteral("SELECT key, value FROM settings"));
    // One row that decode rejects makes the whole read throw. A stored null stays in the map as a
    // null value, whereas getString and getBool report it as none.
    while (statement.step())
        settings.insert(statement.text(0), decode(statement.text(1)));
    return settings;
}

void SettingsDao::setValue(Connection& connection, const QString& key, const QJsonValue& value)
{
    // Inserting and overwriting are one statement, so no lookup is needed first; ON CONFLICT
    // relies on `key` being unique in the table. The time is stamped even when the value is
    // unchanged.
    connection.execute(
        QStringLiteral("INSERT INTO settings (key, value, updated_at) VALUES (?, ?, ?) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value, "
                       "updated_at = excluded.updated_at"),
        { key, encode(value), QDateTime::currentDateTime() });
}

void SettingsDao::setValues(
    Connection& connection, const QList<std::pair<QString, QJsonValue>>& values)
{
    inTransaction(connection, [&] {
        // A key listed twice is no conflict: the later pair overwrites the earlier, so a = 1
        // followed by a = 2 leaves 2.
        for (const auto& [key, value] : values)
            setValue(connection, key, value);
    });
}

QString SettingsDao::encode(const QJsonValue& value)
{
    return OrderedJson::text(value);
}

QJsonValue SettingsDao::decode(const QString& text)
{
    QJsonParseError error;
    // fromJson takes only an array or an object at the top level, while a setting may be a bare
    // value, so the text is wrapped as the one element of an array: true is parsed as [true].
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + QByteArray("]"), &error);
    // The size check catches texts that become valid only through the brackets: 1,2 parses as a
    // list of two and is rejected.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw JsonFormatException(
            QStringLiteral("The stored value is not valid JSON: %1").arg(text));
    return document.array().first();
}

std::optional<QJsonValue> SettingsDao::read(Connection& connection, const QString& key)
{
    const QVariant stored = connection.selectValue(
        QStringLiteral("SELECT value FROM settings WHERE key = ?"), { key });
    // No row gives none, but a stored JSON null comes back as a null value, so the two can still
    // be told apart at this level.
    if (!stored.isValid())
        return std::nullopt;
    return decode(stored.toString());
}
