/*
 * Brings the main window back to where it was last time and remembers the selected home tab. At
 * start, read() loads the saved values, startGeometry() fits the rectangle to the present screens,
 * and follow() then watches the window. Moves and resizes pass through remember() into a timer
 * that ends in saveNow(), while closing the window or quitting saves without waiting. Tab changes
 * are written as they happen.
 */
#include "windowstate.h"

#include "core/utils/blockingwait.h"
#include "core/utils/logger.h"
#include "data/database/daos/settingsdao.h"
#include "domain/entities/settingkeys.h"
#include "navigation.h"

#include <QEvent>
#include <QGuiApplication>
#include <QJsonValue>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
#include <initializer_list>

namespace {

const Logger logger("WindowState");

// The timer restarts at every change, so a drag leads to one write, 500 ms after the last
// movement.
constexpr int settleMs = 500;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// Fire and forget: a lost write costs only the window's place at the next start.
QCoro::Task<void> write(SettingsDao& settings, QString name, QJsonValue value)
{
    // No caller awaits this task, so errors have to be caught here. Name and value are copies
    // because the coroutine may outlive the caller's arguments; the DAO is only referenced and
    // must outlive the write.
    try {
        co_await settings.setValue(name, value);
    } catch (const std::exception& error) {
        logger.warning(
            QStringLiteral("Saving %1 failed: %2").arg(name, QString::fromUtf8(error.what())));
    }
}

qint64 area(const QRect& rect)
{
    // Rectangles that don't overlap intersect to an invalid one, which counts as 0. The product is
    // 64-bit so that it can't overflow int.
    return rect.isValid() ? qint64(rect.width()) * rect.height() : 0;
}

} // namespace

// A maximized window at 100,50 sized 1280 by 720 becomes "100,50,1280,720,maximized", with the
// normal geometry, not the maximized one.
QString WindowPlacement::encode() const
{
    QString text = QStringLiteral("%1,%2,%3,%4")
                       .arg(geometry.x())
                       .arg(geometry.y())
                       .arg(geometry.width())
                       .arg(geometry.height());
    if (maximized)
        text += QStringLiteral(",maximized");
    return text;
}

std::optional<WindowPlacement> WindowPlacement::decode(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4 && !(parts.size() == 5 && parts.at(4) == QLatin1String("maximized")))
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts.at(i).trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Negative positions are valid, as a screen may lie left of or above the primary one; an empty
    // size is not.
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return WindowPlacement { QRect(values[0], values[1], values[2], values[3]), parts.size() == 5 };
}

QRect WindowPlacement::fit(const QRect& saved, const QList<QRect>& screens, const QSize& minimum)
{
    if (screens.isEmpty())
        return saved;
    const QRect* best = nullptr;
    for (const QRect& screen : screens) {
        // The screen showing most of the window wins, and the earlier one on a tie. With no
        // overlap at all, best stays null.
        if (area(screen.intersected(saved)) > (best ? area(best->intersected(saved)) : 0))
            best = &screen;
    }
    const QRect screen = best ? *best : screens.constFirst();
    QRect fitted = saved;
    // The minimum is itself capped at the screen's size, since std::clamp needs its lower bound
    // not to exceed the upper.
    fitted.setWidth(
        std::clamp(saved.width(), std::min(minimum.width(), screen.width()), screen.width()));
    fitted.setHeight(
        std::clamp(saved.height(), std::min(minimum.height(), screen.height()), screen.height()));
    if (!best)
        fitted.moveCenter(screen.center());
    // QRect::right() is left + width - 1, hence the + 1. On a screen 1920 wide starting at 0, a
    // window 800 wide saved at x 1800 moves to 1919 - 800 + 1 = 1120.
    fitted.moveLeft(std::clamp(fitted.left(), screen.left(), screen.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), screen.top(), screen.bottom() - fitted.height() + 1));
    return fitted;
}

// Blocks until the settings are read, so the place is known before the window shows. An error is
// logged and leaves the remaining values unset.
WindowStateKeeper::Saved WindowStateKeeper::read(SettingsDao& settings)
{
    Saved saved;
    try {
        if (const auto text
            = BlockingWait::wait(settings.getString(key(SettingKeys::windowGeometry))))
            saved.placement = WindowPlacement::decode(*text);
        if (const auto tab = BlockingWait::wait(settings.getString(key(SettingKeys::homeTab)))) {
            bool ok = false;
            const int index = tab->toInt(&ok);
            if (ok && index >= 0)
                saved.homeTab = index;
        }
    } catch (const std::exception& error) {
        logger.warning(QStringLiteral("Reading the window's place failed: %1")
                           .arg(QString::fromUtf8(error.what())));
    }
    return saved;
}

std::optional<QRect> WindowStateKeeper::startGeometry(const Saved& saved, const QSize& minimum)
{
    if (!saved.placement)
        return std::nullopt;
    QList<QRect> screens;
    // The available geometry leaves out taskbars and docks, so the window isn't placed beneath
    // them.
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append(screen->availableGeometry());
    return WindowPlacement::fit(saved.placement->geometry, screens, minimum);
}

WindowStateKeeper::WindowStateKeeper(SettingsDao& settings, Navigation& navigation, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_navigation(navigation)
{
    m_writeTimer.setSingleShot(true);
    m_writeTimer.setInterval(settleMs);
    connect(&m_writeTimer, &QTimer::timeout, this, &WindowStateKeeper::saveNow);
    connect(&navigation, &Navigation::homeTabIndexChanged, this, [this] {
        write(m_settings, key(SettingKeys::homeTab), QString::number(m_navigation.homeTabIndex()));
    });
}

void WindowStateKeeper::follow(QQuickWindow* window, const Saved& saved)
{
    m_window = window;
    if (!window)
        return;
    // Taken before showMaximized() below, so it holds the normal geometry; the window should
    // already have its start geometry. m_written holds the text as saved, so a rectangle that
    // fit() had to change counts as unsaved.
    m_normalGeometry = window->geometry();
    m_maximized = saved.placement && saved.placement->maximized;
    m_written = saved.placement ? saved.placement->encode() : QString();
    for (auto changed :
        { &QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged })
        connect(window, changed, this, &WindowStateKeeper::remember);
    connect(window, &QWindow::visibilityChanged, this, &WindowStateKeeper::remember);
    // The window's last place, before it hides; and when the app ends with the window still
    // open (its event loop ended from outside).
    window->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowStateKeeper::saveNow);
    if (saved.placement && saved.placement->maximized)
        window->showMaximized();
}

bool WindowStateKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        saveNow();
    // Only watches; the close event goes on to the window as usual.
    return QObject::eventFilter(watched, event);
}

void WindowStateKeeper::remember()
{
    if (!m_window)
        return;
    // Minimized, hidden (closing) or full screen says nothing about where the window belongs.
    switch (m_window->visibility()) {
    case QWindow::Windowed:
        m_normalGeometry = m_window->geometry();
        m_maximized = false;
        break;
    case QWindow::Maximized:
        // Keeps the last normal geometry, so that leaving the maximized state after a restart
        // still has a size to return to.
        m_maximized = true;
        break;
    default:
        return;
    }
    m_writeTimer.start();
}

std::optional<QString> WindowStateKeeper::unsavedPlacement()
{
    if (!m_normalGeometry.isValid())
        return std::nullopt;
    const QString text = WindowPlacement { m_normalGeometry, m_maximized }.encode();
    if (text == m_written)
        return std::nullopt;
    // Counts as written once handed out, so a close followed by quitting doesn't write the same
    // text twice.
    m_written = text;
    return text;
}

void WindowStateKeeper::saveNow()
{
    // Cancels a pending delayed save, as this one covers it.
    m_writeTimer.stop();
    if (const auto text = unsavedPlacement())
        write(m_settings, key(SettingKeys::windowGeometry), *text);
}
