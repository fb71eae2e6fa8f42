/*
 * Joins QML to the C++ side through one object. setInstance() must run before QML first asks for
 * the singleton, as create() only hands out what was stored. The bridge starts without a context;
 * attach() later builds the settings model on one and signals, so bindings read again.
 */
#include "appbridge.h"

#include "app/appcontext.h"
#include "app/settings/reduceanimationsnotifier.h"
#include "core/utils/classifyerror.h"
#include "core/utils/errorinfomap.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>

namespace {
// Turns null by itself when the bridge is destroyed, so instance() and currentContext() never
// return a dangling pointer.
QPointer<AppBridge> g_instance;
}

AppBridge::AppBridge(const QString& databasePath, QObject* parent)
    : QObject(parent)
    , m_databasePath(databasePath)
    , m_notices(new NoticeCenter(this))
    , m_confirmations(new ConfirmationCenter(this))
    , m_openedFiles(new OpenedFiles(m_notices, this))
{
}

void AppBridge::confirm(
    const QString& title, const QString& message, const QString& action, const QJSValue& answer)
{
    // The lambda keeps its own copy of the answer, so it can run after confirm() has returned; a
    // value that isn't a function is ignored.
    m_confirmations->ask(title, message, action, [answer](bool confirmed) mutable {
        if (answer.isCallable())
            answer.call({ QJSValue(confirmed) });
    });
}

void AppBridge::setInstance(AppBridge* bridge)
{
    g_instance = bridge;
}

AppBridge* AppBridge::create(QQmlEngine*, QJSEngine*)
{
    Q_ASSERT(g_instance);
    // Without this the QML engine would take ownership and could delete the bridge itself.
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

AppBridge* AppBridge::instance()
{
    return g_instance;
}

AppContext* AppBridge::currentContext()
{
    return instance() ? instance()->context() : nullptr;
}

void AppBridge::setDatabaseProblem(const QString& problem)
{
    if (problem == m_databaseProblem)
        return;
    m_databaseProblem = problem;
    emit databaseProblemChanged();
}

void AppBridge::retryOpeningDatabase()
{
    emit retryRequested();
}

void AppBridge::quit()
{
    QCoreApplication::quit();
}

void AppBridge::attach(AppContext* context)
{
    if (m_context == context)
        return;
    m_context = context;
    m_settings.reset();
    if (context) {
        connect(&context->reduceAnimationsNotifier(), &ReduceAnimationsNotifier::changed, this,
            &AppBridge::reduceAnimationsChanged);
        m_settings = std::make_unique<SettingsModel>(
            context->settingsNotifier(), context->reduceAnimationsNotifier());
        connect(m_settings.get(), &SettingsModel::writeFailed, m_notices,
            [this](const QString& text) { m_notices->showFailure(text); });
    }
    // Files opened before the library was ready go in now.
    m_openedFiles->setContext(context);
    // Sent for a null context too, and only after the settings model is replaced, so bindings read
    // the new state.
    emit reduceAnimationsChanged();
    emit contextChanged();
}

bool AppBridge::reduceAnimations() const
{
    return m_context && m_context->reduceAnimationsNotifier().state();
}

QVariantMap AppBridge::classifyError(const QString& errorText)
{
    // The leading :: picks the free function; the plain name would find this method.
    return errorInfoToMap(::classifyError(errorText));
}
