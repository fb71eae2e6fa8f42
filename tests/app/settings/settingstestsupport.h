#pragma once

#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/settingsdao.h"
#include "data/repositories/settingsrepositoryimpl.h"

#include <QDir>
#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A real settings store on a fresh SQLite file per test function.
class SettingsStore {
public:
    explicit SettingsStore(const QTemporaryDir& dir)
        : m_path(dir.filePath(QStringLiteral("%1-%2.db")
                                  .arg(QString::fromLatin1(QTest::currentTestFunction()))
                                  .arg(++s_files)))
        , m_database(std::make_unique<AppDatabase>(m_path))
        , m_dao(std::make_unique<SettingsDao>(*m_database))
        , m_repository(std::make_unique<SettingsRepositoryImpl>(*m_dao))
    {
    }

    AppDatabase& database() { return *m_database; }
    SettingsDao& dao() { return *m_dao; }
    SettingsRepositoryImpl& repository() { return *m_repository; }
    const QString& path() const { return m_path; }

    void put(const QString& key, const QJsonValue& value)
    {
        BlockingWait::wait(m_dao->setValue(key, value));
    }

    // The stored JSON text of a key; a null QVariant when there is no row.
    QVariant storedText(const QString& key)
    {
        auto body = [key](Connection& c) {
            return c.selectValue(
                QStringLiteral("SELECT value FROM settings WHERE key = ?"), { key });
        };
        return BlockingWait::wait(m_database->run(body));
    }

    // Every byte SQLite keeps for this database: the file, its journal and its shared memory.
    QByteArray allFileBytes() const
    {
        QByteArray bytes;
        for (const QString& suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                 QStringLiteral("-journal") }) {
            QFile file(m_path + suffix);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes;
    }

private:
    static inline int s_files = 0;
    QString m_path;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<SettingsDao> m_dao;
    std::unique_ptr<SettingsRepositoryImpl> m_repository;
};
