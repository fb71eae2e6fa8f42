/*
 * Declares the settings repository, which implements the domain interface with typed access to
 * single keys, a bulk write and a combined settings entity.
 */
#pragma once

#include "domain/repositories/settingsrepository.h"

class SettingsDao;

class SettingsRepositoryImpl : public SettingsRepository {
public:
    explicit SettingsRepositoryImpl(SettingsDao& dao);

    QCoro::Task<AppSettingsEntity> getSettings() override;
    QCoro::Task<std::optional<QString>> getString(QString key) override;
    QCoro::Task<std::optional<bool>> getBool(QString key) override;
    QCoro::Task<void> setString(QString key, QString value) override;
    QCoro::Task<void> setBool(QString key, bool value) override;
    QCoro::Task<void> setInt(QString key, qint64 value) override;
    QCoro::Task<void> setDouble(QString key, double value) override;
    QCoro::Task<void> setValues(QList<std::pair<QString, QJsonValue>> values) override;

private:
    /* Not owned, so the DAO must remain alive while this object or its tasks are in use. */
    SettingsDao& m_dao;
};
