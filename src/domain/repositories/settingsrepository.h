#pragma once

#include "domain/entities/appsettingsentity.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

// The key/value settings, as the application record and as single typed values.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;

    // Throws ValueTypeError when a stored value has the wrong JSON type.
    virtual QCoro::Task<AppSettingsEntity> getSettings() = 0;
    virtual QCoro::Task<std::optional<QString>> getString(QString key) = 0;
    virtual QCoro::Task<std::optional<bool>> getBool(QString key) = 0;
    virtual QCoro::Task<void> setString(QString key, QString value) = 0;
    virtual QCoro::Task<void> setBool(QString key, bool value) = 0;
    virtual QCoro::Task<void> setInt(QString key, qint64 value) = 0;
    virtual QCoro::Task<void> setDouble(QString key, double value) = 0;
    // All or nothing, in the order given.
    virtual QCoro::Task<void> setValues(QList<std::pair<QString, QJsonValue>> values) = 0;
};
