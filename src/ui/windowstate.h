#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>

#include <optional>

class Navigation;
class QQuickWindow;
class SettingsDao;

// The window's place and size as stored: "x,y,width,height" and ",maximized" when it was.
struct WindowPlacement {
    QRect geometry;
    bool maximized = false;

    QString encode() const;
    // Nothing for a text that is not such a place (or has no area).
    static std::optional<WindowPlacement> decode(const QString& text);
    // The saved frame where it can be seen now: on the screen it overlaps most (the first one
    // when it overlaps none, centred there), no larger than that screen and at least `minimum`,
    // moved inside it. A monitor unplugged since does not leave the window out of reach.
    static QRect fit(const QRect& saved, const QList<QRect>& screens, const QSize& minimum);
};

// Keeps the window's place and size and the home tab across runs, in the settings table. The
// saved values are read before the window loads, so it opens where it was; changes are written
// a moment after they settle, and at once when the window closes or the app quits. Those last
// writes are handed to the database while everything is still alive; closing the library at
// teardown waits for them, so nothing needs to run an event loop while the app is taken down.
class WindowStateKeeper : public QObject {
    Q_OBJECT

public:
    struct Saved {
        std::optional<WindowPlacement> placement;
        std::optional<int> homeTab;
    };

    // Blocking; at start, before the window loads. A value that cannot be read counts as none.
    static Saved read(SettingsDao& settings);

    WindowStateKeeper(SettingsDao& settings, Navigation& navigation, QObject* parent = nullptr);

    // The window's first place and size (fitted to the screens now), for its creation.
    static std::optional<QRect> startGeometry(const Saved& saved, const QSize& minimum);
    // Follows the window from now on; maximizes it when it was.
    void follow(QQuickWindow* window, const Saved& saved);
    // Hands the window's state to the database now, when it differs from what was written.
    void saveNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remember();
    // The state to write when it differs from the one last written.
    std::optional<QString> unsavedPlacement();

    SettingsDao& m_settings;
    Navigation& m_navigation;
    QPointer<QQuickWindow> m_window;
    // The last size and place while the window was neither maximized nor full screen, so a
    // maximized window comes back to that size when restored.
    QRect m_normalGeometry;
    bool m_maximized = false;
    QTimer m_writeTimer;
    QString m_written;
};
