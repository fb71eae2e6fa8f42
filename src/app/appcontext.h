#pragma once

#include <QObject>

#include <memory>

class AppDatabase;
class SettingsDao;

// The service graph: every long-lived service of the app, built on first use and kept for the
// whole run. Screens reach services through here, never by constructing them. Destroying the
// context closes the database.
class AppContext : public QObject {
    Q_OBJECT

public:
    explicit AppContext(std::unique_ptr<AppDatabase> database, QObject* parent = nullptr);
    ~AppContext() override;

    AppDatabase& database() const { return *m_database; }
    SettingsDao& settingsDao() const;

private:
    std::unique_ptr<AppDatabase> m_database;
    mutable std::unique_ptr<SettingsDao> m_settingsDao;
};
