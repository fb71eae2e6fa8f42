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

public:
    // The home screen's tab that lists the chats.
    static constexpr int chatListTab = 1;

    // No default constructor on purpose: QML must take the instance from create().
    explicit Navigation(QObject* parent);

    static void setInstance(Navigation* navigation);
    static Navigation* create(QQmlEngine*, QJSEngine*);

    int homeTabIndex() const { return m_homeTabIndex; }
    void setHomeTabIndex(int index);
    int depth() const { return m_depth; }
    QString currentLocation() const { return m_currentLocation; }

    // {location, name, found, arguments} of a location.
    Q_INVOKABLE QVariantMap match(const QString& location) const;
    Q_INVOKABLE QString locationFor(const QString& name, const QVariantMap& parameters = {}) const;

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

private:
    int m_homeTabIndex = 0;
    int m_depth = 1;
    QString m_currentLocation = QStringLiteral("/");
    ChatSelectionClearingObserver m_selectionObserver { {} };
};
