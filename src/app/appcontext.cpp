#include "appcontext.h"

#include "data/database/appdatabase.h"
#include "data/database/daos/settingsdao.h"

AppContext::AppContext(std::unique_ptr<AppDatabase> database, QObject* parent)
    : QObject(parent)
    , m_database(std::move(database))
{
}

AppContext::~AppContext()
{
    // Services go first: they may still refer to the database while they are torn down.
    m_settingsDao.reset();
    m_database->close();
}

SettingsDao& AppContext::settingsDao() const
{
    if (!m_settingsDao)
        m_settingsDao = std::make_unique<SettingsDao>(*m_database);
    return *m_settingsDao;
}
