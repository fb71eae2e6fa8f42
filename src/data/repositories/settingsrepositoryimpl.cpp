/*
 * Reads and writes application settings as key and value pairs through a SettingsDao. The typed
 * setters all wrap their value in a QJsonValue and end in the same DAO call, while getSettings
 * builds one settings entity from all stored values.
 */
#include "settingsrepositoryimpl.h"

#include "data/database/daos/settingsdao.h"

SettingsRepositoryImpl::SettingsRepositoryImpl(SettingsDao& dao)
    : m_dao(dao)
{
}

QCoro::Task<AppSettingsEntity> SettingsRepositoryImpl::getSettings()
{
    co_return AppSettingsEntity::fromStoredValues(co_await m_dao.getAllSettings());
}

QCoro::Task<std::optional<QString>> SettingsRepositoryImpl::getString(QString key)
{
    // The key is this coroutine's own copy, so it can be moved on. An empty optional is passed to
    // the caller, who chooses the default.
    co_return co_await m_dao.getString(std::move(key));
}

QCoro::Task<std::optional<bool>> SettingsRepositoryImpl::getBool(QString key)
{
    co_return co_await m_dao.getBool(std::move(key));
}

QCoro::Task<void> SettingsRepositoryImpl::setString(QString key, QString value)
{
    co_await m_dao.setValue(std::move(key), QJsonValue(value));
}

QCoro::Task<void> SettingsRepositoryImpl::setBool(QString key, bool value)
{
    co_await m_dao.setValue(std::move(key), QJsonValue(value));
}

QCoro::Task<void> SettingsRepositoryImpl::setInt(QString key, qint64 value)
{
    co_await m_dao.setValue(std::move(key), QJsonValue(value));
}

QCoro::Task<void> SettingsRepositoryImpl::setDouble(QString key, double value)
{
    co_await m_dao.setValue(std::move(key), QJsonValue(value));
}

QCoro::Task<void> SettingsRepositoryImpl::setValues(QList<std::pair<QString, QJsonValue>> values)
{
    // Hands over the whole list in one call instead of looping over setValue.
    co_await m_dao.setValues(std::move(values));
}
