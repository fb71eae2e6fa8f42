#pragma once

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

class AppDatabase;
class Connection;

// The key/value store behind every persistent setting. Each value is stored as its JSON text
// in `settings`, one row per key. The asynchronous methods run on the database worker; the
// static ones are their bodies, for use inside a job that is already on the worker.
class SettingsDao {
public:
    explicit SettingsDao(AppDatabase& database);

    // None when the key was never written or holds null. Throws JsonFormatException for a
    // value that is not JSON and ValueTypeError for one of another type.
    QCoro::Task<std::optional<QString>> getString(QString key);
    QCoro::Task<std::optional<bool>> getBool(QString key);
    QCoro::Task<QMap<QString, QJsonValue>> getAllSettings();
    QCoro::Task<void> setValue(QString key, QJsonValue value);
    // All or nothing, in the order given.
    QCoro::Task<void> setValues(QList<std::pair<QString, QJsonValue>> values);

    static std::optional<QString> getString(Connection& connection, const QString& key);
    static std::optional<bool> getBool(Connection& connection, const QString& key);
    static QMap<QString, QJsonValue> getAllSettings(Connection& connection);
    static void setValue(Connection& connection, const QString& key, const QJsonValue& value);
    static void setValues(
        Connection& connection, const QList<std::pair<QString, QJsonValue>>& values);

    // The stored JSON text of a value, and back.
    static QString encode(const QJsonValue& value);
    static QJsonValue decode(const QString& text);

private:
    static std::optional<QJsonValue> read(Connection& connection, const QString& key);

    AppDatabase& m_database;
};
