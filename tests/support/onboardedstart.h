#pragma once

#include "app/appcontext.h"
#include "app/settings/settingsnotifier.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/settingsdao.h"
#include "domain/entities/settingkeys.h"
#include "loomwellapplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QThread>

#include <functional>

// Starting the app as a user who finished the first-run guide long ago.
namespace OnboardedStart {

namespace detail {

// Without QtTest, so benches can use it too.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

inline QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item || item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace detail

// Marks the guide completed in the database of `documentsDirectory` (creating it when needed)
// before the app starts, for a start whose first frames are measured: the app then opens on
// home at once.
inline void markCompleted(const QString& documentsDirectory)
{
    QDir().mkpath(documentsDirectory);
    AppDatabase database(QDir(documentsDirectory)
                             .filePath(QString::fromLatin1(LoomwellApplication::databaseFileName)));
    BlockingWait::wait(database.open());
    SettingsDao settings(database);
    BlockingWait::wait(
        settings.setValue(QString::fromLatin1(SettingKeys::onboardingCompleted), QJsonValue(true)));
    database.close();
}

// Starts the app as a user who finished the first-run guide long ago: a fresh database opens
// on the guide, so this marks it completed and waits until home is shown with the guide's page
// gone. With a location, that screen is then opened over home, as start(location) would.
// False when the window could not be loaded or home never came.
inline bool start(LoomwellApplication& app, const QString& location = {})
{
    if (!app.start())
        return false;
    Navigation& navigation = app.navigation();
    if (!detail::waitFor([&navigation] { return navigation.onboardingKnown(); }, 10000))
        return false;
    if (!navigation.onboardingDone()) {
        try {
            BlockingWait::wait(app.context().settingsNotifier().setOnboardingCompleted());
        } catch (...) {
            return false;
        }
    }
    QQuickWindow* window = app.window();
    const bool home = detail::waitFor(
        [&] {
            QQuickItem* host = detail::findItem(window->contentItem(), QStringLiteral("routeHost"));
            return navigation.onboardingDone() && host && !host->property("busy").toBool()
                && navigation.depth() == 1 && navigation.currentLocation() == QLatin1String("/");
        },
        10000);
    if (!home)
        return false;
    if (!location.isEmpty() && location != QLatin1String("/"))
        navigation.push(location);
    return true;
}

} // namespace OnboardedStart
