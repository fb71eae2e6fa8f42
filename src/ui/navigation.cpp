/*
 * Passes navigation requests on as signals and keeps what the route host reports back. The push,
 * replace, pop and home calls change no state here; depth and location change only through
 * reportStack(). Route lookups go to RouteTable and the first-run rule to FirstRunRedirect, which
 * gets the stored onboarding flag. setInstance() has to run before QML first asks for the
 * singleton, because create() hands out that object.
 */
#include "navigation.h"

#include "core/router/firstrunredirect.h"
#include "core/router/routetable.h"

#include <QJSEngine>
#include <QPointer>

namespace {
// A QPointer turns null by itself when the object is destroyed, and it owns nothing.
QPointer<Navigation> g_instance;
}

Navigation::Navigation(QObject* parent)
    : QObject(parent)
{
}

void Navigation::setInstance(Navigation* navigation)
{
    g_instance = navigation;
}

Navigation* Navigation::create(QQmlEngine*, QJSEngine*)
{
    Q_ASSERT(g_instance);
    // Without this the QML engine would take ownership and could delete an object that C++ owns.
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

void Navigation::setHomeTabIndex(int index)
{
    // Choosing the tab that is already shown changes nothing and rebuilds nothing.
    if (index == m_homeTabIndex)
        return;
    // The chat list's selection belongs to that tab.
    if (m_homeTabIndex == chatListTab)
        m_selectionObserver.didLeaveChatList();
    m_homeTabIndex = index;
    emit homeTabIndexChanged();
}

QVariantMap Navigation::match(const QString& location) const
{
    const RouteMatch matched = RouteTable::match(location);
    return {
        { QStringLiteral("location"), matched.location },
        { QStringLiteral("name"), matched.name },
        { QStringLiteral("found"), matched.found() },
        { QStringLiteral("arguments"), matched.arguments },
        { QStringLiteral("screen"), RouteTable::screenFor(matched) },
    };
}

QString Navigation::locationFor(const QString& name, const QVariantMap& parameters) const
{
    return RouteTable::locationFor(name, parameters);
}

QString Navigation::initialLocation() const
{
    // m_onboardingDone is false until the settings have reported, so before that the answer is the
    // one for a guide not completed.
    return FirstRunRedirect::initialLocation(m_onboardingDone);
}

QString Navigation::redirect(const QString& location) const
{
    return FirstRunRedirect::redirect(m_onboardingDone, location);
}

void Navigation::setOnboardingState(bool known, bool done)
{
    if (known == m_onboardingKnown && done == m_onboardingDone)
        return;
    // Both flags are set before the one signal they share, so a listener never sees half a change.
    m_onboardingKnown = known;
    m_onboardingDone = done;
    emit onboardingChanged();
}

void Navigation::push(const QString& location)
{
    emit pushRequested(location);
}

void Navigation::replace(const QString& location)
{
    emit replaceRequested(location);
}

void Navigation::goHome()
{
    emit homeRequested();
}

void Navigation::pushNamed(const QString& name, const QVariantMap& parameters)
{
    const QString location = RouteTable::locationFor(name, parameters);
    // An unknown name still opens a page: the not-found one, as a mistyped link would.
    emit pushRequested(location.isEmpty() ? QLatin1Char('/') + name : location);
}

void Navigation::pop()
{
    emit popRequested();
}

void Navigation::reportStack(int depth, const QString& currentLocation)
{
    if (depth == m_depth && currentLocation == m_currentLocation)
        return;
    m_depth = depth;
    m_currentLocation = currentLocation;
    // Also the notify signal of currentLocation, so it is emitted even when only the location has
    // changed.
    emit depthChanged();
}

void Navigation::reportPushed(const QString& routeName)
{
    m_selectionObserver.didPush(routeName);
}

void Navigation::setChatSelection(ChatSelectionClearingObserver::Selection selection)
{
    m_selectionObserver = ChatSelectionClearingObserver(std::move(selection));
}
