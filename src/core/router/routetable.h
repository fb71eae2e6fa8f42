#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// One entry of the route table: a name screens navigate by, a path pattern whose ":name"
// segments are parameters, and the screen that shows it.
struct RouteDefinition {
    QString name;
    QString path;
    // The screen's QML file, below the screens folder; empty while the route has none yet.
    QString screen;
    // Path parameters that must be whole numbers of at least 1.
    QStringList positiveParameters;
    // Query parameters read as whole numbers; missing or unreadable means none.
    QStringList integerQueryParameters;
};

// What a location resolves to. A location no route takes (or whose parameters are out of range)
// is not found; name and arguments are then empty.
struct RouteMatch {
    QString location;
    QString name;
    QVariantMap arguments;
    QString screen; // as the route's definition has it

    bool found() const { return !name.isEmpty(); }
};

namespace RouteTable {

// Every route of the app, in matching order.
const QList<RouteDefinition>& routes();

RouteMatch match(const QString& location);

// The QML file (below the screens folder) that shows a match: the route's screen, a
// coming-soon page for a route without one yet, a not-found page for a location no route takes.
QString screenFor(const RouteMatch& match);

// The location of a named route with its path parameters filled in and the query appended;
// empty when there is no such route or a path parameter is missing.
QString locationFor(const QString& name, const QVariantMap& parameters = {});

} // namespace RouteTable
