#pragma once

// Waiting on a running window's frames, for the benchmarks that drive the real app, and the
// figures they print.

#include <QEventLoop>
#include <QList>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace FrameWait {

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// The first visible item called `name` in the tree under `root`.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// Runs the event loop until `done` holds after a swapped frame, or for at most 20 seconds. While
// it does not hold, each frame asks for the next one: an idle window draws no frames of its own,
// and a check that waits for one would wait for the time-out.
inline void runUntilFrame(QQuickWindow* window, const std::function<bool()>& done)
{
    QEventLoop loop;
    const auto connection = QObject::connect(
        window, &QQuickWindow::frameSwapped, &loop,
        [&] {
            if (done())
                loop.quit();
            else
                window->update();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
    QObject::disconnect(connection);
}

inline void pause(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace FrameWait
