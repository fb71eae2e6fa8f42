#pragma once

#include "app/appcontext.h"
#include "app/terminationsignals.h"
#include "appbridge.h"
#include "core/constants/loomwellthemeid.h"
#include "core/platform/securestorage.h"
#include "navigation.h"
#include "screens/chat/chattext.h"
#include "theme/theme.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <QString>
#include <QTimer>

#include <memory>

class QQuickWindow;
class SearchService;
class WindowStateKeeper;

// Start-up and the life of the window. start() opens (and creates or upgrades) the database,
// reads the saved theme and applies it, and only then loads the window, so the first frame is
// already drawn in the user's theme. A database that cannot be opened is shown on an error
// screen instead of the home view; the file is left as it was.
class LoomwellApplication : public QObject {
    Q_OBJECT

public:
    static constexpr const char* databaseFileName = "loomwell.db";

    explicit LoomwellApplication(const QString& documentsDirectory, QObject* parent = nullptr);
    // Where the library of a documents folder is.
    static QString databasePathIn(const QString& documentsDirectory);
    ~LoomwellApplication() override;

    // Returns false when the window could not be loaded at all. With a location (of the route
    // table, e.g. "/chat/12"), its screen opens over the home screen, as if the user had gone
    // there.
    bool start(const QString& location = {});
    // The outside parts to use instead of the real ones (a secret store of its own, say); set
    // before start().
    void setPlatform(AppContext::Platform platform) { m_platform = std::move(platform); }

    QString databasePath() const { return m_databasePath; }
    AppContext& context() const { return *m_context; }
    Theme& theme() { return m_theme; }
    AppBridge& bridge() { return m_bridge; }
    Navigation& navigation() { return m_navigation; }
    QQuickWindow* window() const;
    // Brings the window to the front and imports the files (absolute paths) as if dropped:
    // cards, lorebooks and presets at once, chat files through the chat list.
    void openFiles(const QStringList& paths);
    // Shows the window in front of the others, out of the taskbar if it was minimized.
    void present();

private:
    bool openDatabase();
    LoomwellThemeId readStartTheme();
    void applyStartTheme();
    void retryOpeningDatabase();
    // Tells the navigator whether the first-run guide is completed, as the settings say.
    void followOnboarding();
    // Puts a snapshot in place of the open library and starts again on it, in this process.
    void restoreSnapshot(const QString& snapshotId);
    // Once a day while the app is used: at start when the newest snapshot is older than a
    // day, and on a timer for a session that stays open.
    void takeDailySnapshotIfDue();
    // SIGTERM or SIGINT: the window closes as if the user closed it (its pages save what was
    // typed, nobody is asked), and the app quits as usual. A second signal, or a page that keeps
    // the window open past a grace period, ends it at once.
    void endOnSignal();

    QString m_databasePath;
    Theme m_theme;
    AppBridge m_bridge;
    ChatText m_chatText;
    Navigation m_navigation;
    AppContext::Platform m_platform;
    std::unique_ptr<AppContext> m_context;
    // The index of every message; its own connections to the library go before the library is
    // closed or replaced.
    std::unique_ptr<SearchService> m_search;
    QTimer m_snapshotTimer;
    TerminationSignals m_terminationSignals;
    QTimer m_endingGrace;
    bool m_ending = false;
    bool m_endWhenShown = false;
    // The window's place and the home tab, kept for the next start.
    std::unique_ptr<WindowStateKeeper> m_windowState;
    // Last, so the views go before the objects they bind to.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
