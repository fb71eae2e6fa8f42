#pragma once

#include "app/chats/chatselectionclearingobserver.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// How screens (and C++) move between routes. It only asks; the route host in the window does
// the pushing and popping and reports back, so the navigation history lives in one place.
class Navigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The selected home tab. Kept here, not in the home screen, so it survives pushing and
    // popping other screens.
    Q_PROPERTY(int homeTabIndex READ homeTabIndex WRITE setHomeTabIndex NOTIFY homeTabIndexChanged)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(QString currentLocation READ currentLocation NOTIFY depthChanged)
    // Whether the stored settings have said if the first-run guide is completed; until then the
    // route host shows nothing, so a returning user never glimpses the guide.
    Q_PROPERTY(bool onboardingKnown READ onboardingKnown NOTIFY onboardingChanged)
    Q_PROPERTY(bool onboardingDone READ onboardingDone NOTIFY onboardingChanged)

public:
    // The home screen's tab that lists the chats.
    static constexpr int chatListTab = 1;
    static constexpr int homeTabCount = 3;

    // No default constructor on purpose: QML must take the instance from create().
    explicit Navigation(QObject* parent);

    static void setInstance(Navigation* navigation);
    static Navigation* create(QQmlEngine*, QJSEngine*);

    int homeTabIndex() const { return m_homeTabIndex; }
    void setHomeTabIndex(int index);
    int depth() const { return m_depth; }
    QString currentLocation() const { return m_currentLocation; }
    bool onboardingKnown() const { return m_onboardingKnown; }
    bool onboardingDone() const { return m_onboardingDone; }
    // Fed from the settings: known once they have loaded (or failed to, which counts as not
    // done).
    void setOnboardingState(bool known, bool done);

    // {location, name, found, arguments} of a location.
    Q_INVOKABLE QVariantMap match(const QString& location) const;
    Q_INVOKABLE QString locationFor(const QString& name, const QVariantMap& parameters = {}) const;
    // The first page's location, and where a navigation to `location` really goes, by the
    // first-run rule.
    Q_INVOKABLE QString initialLocation() const;
    Q_INVOKABLE QString redirect(const QString& location) const;

    Q_INVOKABLE void push(const QString& location);
    Q_INVOKABLE void pushNamed(const QString& name, const QVariantMap& parameters = {});
    Q_INVOKABLE void pop();
    // The current page gives way to the location's (a forked chat takes its parent's place).
    Q_INVOKABLE void replace(const QString& location);
    // Back to the root page ("/"), dropping everything above it.
    Q_INVOKABLE void goHome();

    // Called by the route host after each change of the stack.
    Q_INVOKABLE void reportStack(int depth, const QString& currentLocation);
    Q_INVOKABLE void reportPushed(const QString& routeName);

    // The chat list's selection state hooks in here so leaving for other screens ends it.
    void setChatSelection(ChatSelectionClearingObserver::Selection selection);

signals:
    void homeTabIndexChanged();
    void depthChanged();
    void pushRequested(const QString& location);
    void popRequested();
    void replaceRequested(const QString& location);
    void homeRequested();
    void onboardingChanged();

private:
    int m_homeTabIndex = 0;
    int m_depth = 1;
    QString m_currentLocation = QStringLiteral("/");
    bool m_onboardingKnown = false;
    bool m_onboardingDone = false;
    ChatSelectionClearingObserver m_selectionObserver { {} };
};
