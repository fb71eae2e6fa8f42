#include "appbridge.h"

#include "app/appcontext.h"
#include "app/reduceanimationsnotifier.h"
#include "core/utils/classifyerror.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>

namespace {
QPointer<AppBridge> g_instance;
}

AppBridge::AppBridge(const QString& databasePath, QObject* parent)
    : QObject(parent)
    , m_databasePath(databasePath)
{
}

void AppBridge::setInstance(AppBridge* bridge)
{
    g_instance = bridge;
}

AppBridge* AppBridge::create(QQmlEngine*, QJSEngine*)
{
    Q_ASSERT(g_instance);
    QJSEngine::setObjectOwnership(g_instance, QJSEngine::CppOwnership);
    return g_instance;
}

AppBridge* AppBridge::instance()
{
    return g_instance;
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
    if (context) {
        connect(&context->reduceAnimationsNotifier(), &ReduceAnimationsNotifier::changed, this,
            &AppBridge::reduceAnimationsChanged);
    }
    emit reduceAnimationsChanged();
}

bool AppBridge::reduceAnimations() const
{
    return m_context && m_context->reduceAnimationsNotifier().state();
}

QVariantMap AppBridge::classifyError(const QString& errorText)
{
    static const QHash<ErrorIcon, QString> iconNames {
        { ErrorIcon::DataArray, QStringLiteral("data_array") },
        { ErrorIcon::Timer, QStringLiteral("timer") },
        { ErrorIcon::KeyOff, QStringLiteral("key_off") },
        { ErrorIcon::WifiOff, QStringLiteral("wifi_off") },
        { ErrorIcon::Report, QStringLiteral("report") },
        { ErrorIcon::CloudOff, QStringLiteral("cloud_off") },
        { ErrorIcon::Shield, QStringLiteral("shield") },
        { ErrorIcon::ErrorOutline, QStringLiteral("error_outline") },
    };
    const ErrorInfo info = ::classifyError(errorText);
    return {
        { QStringLiteral("icon"), iconNames.value(info.icon, QStringLiteral("error_outline")) },
        { QStringLiteral("title"), info.title },
        { QStringLiteral("message"), info.message },
        { QStringLiteral("retry"), info.canRetry },
    };
}
