#include "loomwellapplication.h"

#include "app/appcontext.h"
#include "app/chats/chatselectionnotifier.h"
#include "app/settings/settingsnotifier.h"
#include "core/errors/databaseopenexception.h"
#include "core/utils/blockingwait.h"
#include "core/utils/logger.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/settingsdao.h"
#include "data/search/searchservice.h"
#include "data/snapshots/snapshotstore.h"
#include "offlinenetwork.h"
#include "qmlfilepicker.h"
#include "theme/bundledfonts.h"
#include "windowstate.h"

#include <QDir>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <utility>

namespace {

const Logger logger("Startup");

constexpr int dailySnapshotDelayMs = 30 * 1000;

// How long a signal's end waits for the pages to save; a logout does not wait for ever.
constexpr int endingGraceMs = 5 * 1000;

// As Main.qml's minimum; a saved size is never restored smaller.
constexpr QSize minimumWindowSize(360, 560);

} // namespace

QString LoomwellApplication::databasePathIn(const QString& documentsDirectory)
{
    return QDir(documentsDirectory)
        .filePath(QString::fromLatin1(LoomwellApplication::databaseFileName));
}

LoomwellApplication::LoomwellApplication(const QString& documentsDirectory, QObject* parent)
    : QObject(parent)
    , m_databasePath(databasePathIn(documentsDirectory))
    , m_theme(LoomwellThemeId::standard)
    , m_bridge(m_databasePath)
    , m_chatText(&m_theme)
    , m_navigation(nullptr)
{
    connect(
        &m_bridge, &AppBridge::retryRequested, this, &LoomwellApplication::retryOpeningDatabase);
    // Fewer animations: a theme switch changes its colours at once.
    connect(&m_bridge, &AppBridge::reduceAnimationsChanged, this, [this] {
        m_theme.setColorTransitionMs(
            m_bridge.reduceAnimations() ? 0 : Theme::defaultColorTransitionMs);
    });
    // Queued: the request comes from the window that the restore takes down.
    connect(&m_bridge, &AppBridge::restoreRequested, this, &LoomwellApplication::restoreSnapshot,
        Qt::QueuedConnection);
    // A question belongs to the page that asked it: when the app goes elsewhere on its own (a
    // file opened from outside, a restore), it is taken away rather than left over another page.
    ConfirmationCenter* confirmations = m_bridge.confirmations();
    for (auto moved : { &Navigation::pushRequested, &Navigation::replaceRequested })
        connect(&m_navigation, moved, confirmations, &ConfirmationCenter::dismiss);
    for (auto moved : { &Navigation::popRequested, &Navigation::homeRequested })
        connect(&m_navigation, moved, confirmations, &ConfirmationCenter::dismiss);
    // A chat file asks for its character in the chat list.
    connect(m_bridge.openedFiles(), &OpenedFiles::chatFilesWaiting, this, [this] {
        m_navigation.goHome();
        m_navigation.setHomeTabIndex(Navigation::chatListTab);
    });
    connect(&m_terminationSignals, &TerminationSignals::received, this,
        &LoomwellApplication::endOnSignal);
    m_endingGrace.setSingleShot(true);
    m_endingGrace.setInterval(endingGraceMs);
    connect(&m_endingGrace, &QTimer::timeout, this, [] { QCoreApplication::exit(0); });
    m_snapshotTimer.setInterval(60 * 60 * 1000);
    connect(&m_snapshotTimer, &QTimer::timeout, this, &LoomwellApplication::takeDailySnapshotIfDue);
}

LoomwellApplication::~LoomwellApplication()
{
    // The window goes first, then the services, which closes the database. Nothing here runs
    // the event loop: a half-destroyed app must not be re-entered. The window's state was
    // handed over when it closed or the app quit.
    m_windowState.reset();
    // The screens go while their window is whole: the engine would destroy the window first, and
    // a hover area hidden in the window's wake asks its half-destroyed window where the mouse is.
    if (m_engine) {
        for (QObject* root : m_engine->rootObjects()) {
            auto* window = qobject_cast<QQuickWindow*>(root);
            if (!window)
                continue;
            QList<QPointer<QQuickItem>> screens;
            for (QQuickItem* item : window->contentItem()->childItems())
                screens.append(item);
            for (const QPointer<QQuickItem>& item : screens)
                delete item.data();
        }
    }
    m_engine.reset();
    m_search.reset();
    m_context.reset();
}

bool LoomwellApplication::start(const QString& location)
{
    if (QQuickStyle::name() != QLatin1String("Basic"))
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    QDir().mkpath(QFileInfo(m_databasePath).absolutePath());
    // A restore that the last run could not finish, before anything opens the file.
    const SnapshotStore snapshots(m_databasePath);
    if (const auto restored = snapshots.applyPendingRestore())
        logger.info(QStringLiteral("Finished restoring snapshot %1").arg(*restored));
    // Copies a killed process left half-written take room until removed; this start is the
    // first moment they are known to be dead.
    snapshots.removeUnfinished();
    m_context = std::make_unique<AppContext>(
        std::make_unique<AppDatabase>(m_databasePath), std::move(m_platform));
    m_context->setFilePicker(std::make_unique<QmlFilePicker>([this] { return window(); }));

    // Open and upgrade first, so a broken file is reported as such and never hidden behind the
    // theme read's fallback.
    if (openDatabase()) {
        applyStartTheme();
        // Not before the first screens have read what they show: on a large library the copy
        // holds up the worker for a second or more.
        QTimer::singleShot(
            dailySnapshotDelayMs, this, &LoomwellApplication::takeDailySnapshotIfDue);
        m_snapshotTimer.start();
    }
    BundledFonts::load({ m_theme.uiFont(), m_theme.chatFont() });

    Theme::setInstance(&m_theme);
    AppBridge::setInstance(&m_bridge);
    Navigation::setInstance(&m_navigation);
    ChatSelectionNotifier* selection = &m_context->chatSelection();
    m_navigation.setChatSelection(
        { [selection] { return selection->selecting(); }, [selection] { selection->exit(); } });
    ChatText::setInstance(&m_chatText);
    // Where the window was and the tab it showed, so it opens that way.
    WindowStateKeeper::Saved saved;
    if (m_bridge.databaseReady())
        saved = WindowStateKeeper::read(m_context->settingsDao());
    if (saved.homeTab && *saved.homeTab < Navigation::homeTabCount)
        m_navigation.setHomeTabIndex(*saved.homeTab);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    OfflineNetworkFactory::install(*m_engine);
    if (const auto geometry = WindowStateKeeper::startGeometry(saved, minimumWindowSize)) {
        m_engine->setInitialProperties({ { QStringLiteral("x"), geometry->x() },
            { QStringLiteral("y"), geometry->y() }, { QStringLiteral("width"), geometry->width() },
            { QStringLiteral("height"), geometry->height() } });
    }
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->load(QUrl(QStringLiteral("qrc:/Loomwell/Main.qml")));
    QQuickWindow* shown = window();
    if (!shown)
        return false;
    if (m_bridge.databaseReady()) {
        m_windowState = std::make_unique<WindowStateKeeper>(m_context->settingsDao(), m_navigation);
        m_windowState->follow(shown, saved);
    }
    // The other themes' fonts are only needed once the user switches; load them when the
    // first frame is up rather than before it.
    connect(
        shown, &QQuickWindow::frameSwapped, this, [] { BundledFonts::loadRemaining(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    if (!location.isEmpty() && location != QLatin1String("/"))
        m_navigation.push(location);
    if (std::exchange(m_endWhenShown, false))
        QTimer::singleShot(0, this, &LoomwellApplication::endOnSignal);
    return true;
}

QQuickWindow* LoomwellApplication::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
}

void LoomwellApplication::present()
{
    QQuickWindow* shown = window();
    if (!shown)
        return;
    // Out of the taskbar into the state it had (maximized stays maximized).
    shown->setWindowStates(shown->windowStates() & ~Qt::WindowMinimized);
    shown->show();
    shown->raise();
    shown->requestActivate();
    // Where the desktop refuses to move focus, the taskbar entry asks for attention instead.
    shown->alert(0);
}

void LoomwellApplication::openFiles(const QStringList& paths)
{
    present();
    m_bridge.openedFiles()->open(paths);
}

bool LoomwellApplication::openDatabase()
{
    try {
        BlockingWait::wait(m_context->database().open());
        m_bridge.setDatabaseProblem({});
        return true;
    } catch (const DatabaseOpenException& error) {
        logger.error(QStringLiteral("Cannot open %1").arg(error.filePath()), error);
        m_bridge.setDatabaseProblem(error.problem());
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Cannot open %1").arg(m_databasePath), error);
        m_bridge.setDatabaseProblem(QStringLiteral("The file could not be opened (%1).")
                                        .arg(QString::fromUtf8(error.what())));
    }
    return false;
}

LoomwellThemeId LoomwellApplication::readStartTheme()
{
    try {
        const auto stored
            = BlockingWait::wait(m_context->settingsDao().getString(QStringLiteral("theme_id")));
        return LoomwellThemeIds::tryParse(stored).value_or(LoomwellThemeId::standard);
    } catch (const std::exception& error) {
        // A bad stored value must not keep the app from starting.
        logger.warning(QStringLiteral("Reading the saved theme failed: %1")
                           .arg(QString::fromUtf8(error.what())));
        return LoomwellThemeId::standard;
    }
}

void LoomwellApplication::applyStartTheme()
{
    m_search = std::make_unique<SearchService>(m_context->database());
    SearchService::setInstance(m_search.get());
    m_context->setStartTheme(readStartTheme());
    m_theme.follow(&m_context->themeNotifier());
    m_bridge.attach(m_context.get());
    m_chatText.follow(&m_context->syntaxColorNotifier());
    connect(&m_context->settingsNotifier(), &SettingsNotifier::changed, this,
        &LoomwellApplication::followOnboarding, Qt::UniqueConnection);
    followOnboarding();
}

void LoomwellApplication::followOnboarding()
{
    const auto& settings = m_context->settingsNotifier().state();
    // A reload after a failed read passes through loading again; the guide is not shown or
    // taken away for that alone.
    if (settings.isLoading() && m_navigation.onboardingKnown())
        return;
    // Settings that failed to load count as a guide not yet completed.
    m_navigation.setOnboardingState(
        !settings.isLoading(), settings.hasValue() && settings.value()->onboardingCompleted());
}

void LoomwellApplication::retryOpeningDatabase()
{
    if (openDatabase()) {
        applyStartTheme();
        BundledFonts::load({ m_theme.uiFont(), m_theme.chatFont() });
    }
}

void LoomwellApplication::takeDailySnapshotIfDue()
{
    if (!m_context || !m_bridge.databaseReady())
        return;
    const SnapshotStore store(m_databasePath);
    if (!store.isDue())
        return;
    // Detached: the copy runs on the worker like any other job, and a failure only costs
    // today's copy.
    const QString reason = QStringLiteral("Daily");
    m_context->database().runDetached(
        this,
        [store, reason](Connection& connection) {
            try {
                connection.ensureOpen();
                store.take(connection, reason);
            } catch (const std::exception& error) {
                logger.error(QStringLiteral("The daily snapshot failed"), error);
            }
        },
        [store] { store.prune(); });
}

void LoomwellApplication::endOnSignal()
{
    QQuickWindow* shown = window();
    if (!shown && !m_ending) {
        // Still starting: the window is closed once it is up, from the main loop.
        m_endWhenShown = true;
        return;
    }
    if (m_ending || !shown || !shown->isVisible()) {
        QCoreApplication::exit(0);
        return;
    }
    logger.info(QStringLiteral("Ending on a signal: closing the window"));
    m_ending = true;
    shown->setProperty("ending", true);
    connect(shown, &QWindow::visibleChanged, &m_endingGrace, [this](bool visible) {
        if (!visible)
            m_endingGrace.stop();
    });
    m_endingGrace.start();
    shown->close();
}

void LoomwellApplication::restoreSnapshot(const QString& snapshotId)
{
    logger.info(QStringLiteral("Restoring snapshot %1").arg(snapshotId));
    m_snapshotTimer.stop();
    // Everything that reads the library goes, the window first, then the services, which
    // closes the database, after the writes handed to it (the window's state among them); then
    // the same start as at launch, on the restored file.
    if (m_windowState)
        m_windowState->saveNow();
    m_windowState.reset();
    m_engine.reset();
    m_theme.follow(nullptr);
    m_chatText.follow(nullptr);
    m_bridge.attach(nullptr);
    m_search.reset();
    m_context.reset();
    const SnapshotStore store(m_databasePath);
    bool restored = false;
    try {
        store.restoreFiles(snapshotId);
        store.finishRestore(snapshotId);
        restored = true;
    } catch (const std::exception& error) {
        logger.error(QStringLiteral("Restoring snapshot %1 failed").arg(snapshotId), error);
        store.setPendingRestore(snapshotId);
    }
    if (!start()) {
        logger.error(QStringLiteral("The window could not be loaded after the restore"));
        return;
    }
    if (restored)
        m_bridge.notices()->showSuccess(QStringLiteral("Library restored"));
    else
        m_bridge.notices()->showWarning(QStringLiteral("Restart to finish restoring"));
}
