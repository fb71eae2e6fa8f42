#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>

// The first object called `name` under `root`, through child objects and child items alike
// (popups and the items of views hang off visual parents that do not own them).
inline QObject* findByName(QObject* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QObject* child : root->children()) {
        if (QObject* found = findByName(child, name))
            return found;
    }
    // Child items that are not also child objects; the others were searched above, and
    // searching them twice would double the work at every level of the tree.
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) {
            if (child->parent() == root)
                continue;
            if (QObject* found = findByName(child, name))
                return found;
        }
    }
    return nullptr;
}
