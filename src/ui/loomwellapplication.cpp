#include "loomwellapplication.h"

#include "app/appcontext.h"
#include "app/chats/chatselectionnotifier.h"
#include "app/settings/settingsnotifier.h"
#include "core/errors/databaseopenexception.h"
#include "core/utils/blockingwait.h"
#include "core/utils/logger.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/settingsdao.h"
#include "qmlfilepicker.h"
#include "theme/bundledfonts.h"

#include <QDir>
#include <QQuickStyle>
#include <QQuickWindow>

namespace {

const Logger logger("Startup");

QString databasePathIn(const QString& documentsDirectory)
{
    return QDir(documentsDirectory)
        .filePath(QString::fromLatin1(LoomwellApplication::databaseFileName));
}

} // namespace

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
}

LoomwellApplication::~LoomwellApplication()
{
    // The window goes first, then the services, which closes the database.
    m_engine.reset();
    m_context.reset();
}

bool LoomwellApplication::start(const QString& location)
{
    if (QQuickStyle::name() != QLatin1String("Basic"))
        QQuickStyle::setStyle(QStringLiteral("Basic"));
    QDir().mkpath(QFileInfo(m_databasePath).absolutePath());
    m_context = std::make_unique<AppContext>(
        std::make_unique<AppDatabase>(m_databasePath), std::move(m_platform));
    m_context->setFilePicker(std::make_unique<QmlFilePicker>([this] { return window(); }));

    // Open and upgrade first, so a broken file is reported as such and never hidden behind the
    // theme read's fallback.
    if (openDatabase())
        applyStartTheme();
    BundledFonts::load({ m_theme.uiFont(), m_theme.chatFont() });

    Theme::setInstance(&m_theme);
    AppBridge::setInstance(&m_bridge);
    Navigation::setInstance(&m_navigation);
    ChatSelectionNotifier* selection = &m_context->chatSelection();
    m_navigation.setChatSelection(
        { [selection] { return selection->selecting(); }, [selection] { selection->exit(); } });
    ChatText::setInstance(&m_chatText);
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_engine->load(QUrl(QStringLiteral("qrc:/Loomwell/Main.qml")));
    QQuickWindow* shown = window();
    if (!shown)
        return false;
    // The other themes' fonts are only needed once the user switches; load them when the
    // first frame is up rather than before it.
    connect(
        shown, &QQuickWindow::frameSwapped, this, [] { BundledFonts::loadRemaining(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    if (!location.isEmpty() && location != QLatin1String("/"))
        m_navigation.push(location);
    return true;
}

QQuickWindow* LoomwellApplication::window() const
{
    if (!m_engine || m_engine->rootObjects().isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow*>(m_engine->rootObjects().constFirst());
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
