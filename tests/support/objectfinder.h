#pragma once

#include <algorithm>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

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

// The screen of the page on top of the window's route stack.
inline QObject* currentScreen(QObject* window)
{
    QObject* host = findByName(window, QStringLiteral("routeHost"));
    QObject* page = host ? host->property("currentItem").value<QObject*>() : nullptr;
    return page ? page->property("screenItem").value<QObject*>() : nullptr;
}

// Types `text` into a text field (a LoomwellTextField's editor, or the field itself) as one
// input-method commit, which the field takes as the user's edit, replacing what it held.
inline void commitText(QObject* field, const QString& text)
{
    auto* input = field ? field->property("input").value<QQuickItem*>() : nullptr;
    if (!input)
        input = qobject_cast<QQuickItem*>(field);
    if (!input)
        return;
    input->forceActiveFocus();
    QMetaObject::invokeMethod(input, "selectAll");
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(input, &commit);
}

// Scrolls the nearest Flickable around `item` so that the item is in its view, as a user
// would before touching it.
inline void scrollIntoView(QQuickItem* item)
{
    for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->inherits("QQuickFlickable"))
            continue;
        QQuickItem* content = parent->property("contentItem").value<QQuickItem*>();
        if (!content)
            return;
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y();
        const qreal viewTop = parent->property("contentY").toReal();
        if (top >= viewTop && top + item->height() <= viewTop + parent->height())
            return;
        const qreal most = std::max<qreal>(
            0, parent->property("contentHeight").toReal() - parent->height());
        parent->setProperty("contentY", std::clamp<qreal>(top - 16, 0, most));
        QTest::qWait(50);
        return;
    }
}

// Clicks the centre of the item called `name` under `root` once it is there and visible,
// scrolled into view first.
inline void clickNamed(QQuickWindow* window, QObject* root, const QString& name)
{
    QQuickItem* target = nullptr;
    QTRY_VERIFY2(
        (target = qobject_cast<QQuickItem*>(findByName(root, name))) && target->isVisible(),
        qPrintable(name));
    scrollIntoView(target);
    // An item that slides in (a page or bar transition) is clicked once it is in the window.
    const auto centre = [target] {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    };
    QTRY_VERIFY2(QRectF(0, 0, window->width(), window->height()).contains(centre()),
        qPrintable(name));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre().toPoint());
}
