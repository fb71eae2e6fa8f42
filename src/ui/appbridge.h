#pragma once

#include "app/common/confirmationcenter.h"
#include "app/common/noticecenter.h"
#include "app/common/openedfiles.h"
#include "app/settings/settingsmodel.h"

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppContext;
class QQmlEngine;
class QJSEngine;

// The one object through which QML reaches the application: start-up state now, the services
// of the app context as the screens arrive.
class AppBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(QString databasePath READ databasePath CONSTANT)
    Q_PROPERTY(QString databaseProblem READ databaseProblem NOTIFY databaseProblemChanged)
    Q_PROPERTY(bool databaseReady READ databaseReady NOTIFY databaseProblemChanged)
    // The user's request for fewer animations; effects draw still pictures while it is on.
    Q_PROPERTY(bool reduceAnimations READ reduceAnimations NOTIFY reduceAnimationsChanged)
    // Every setting, bindable and writable (null until the database is open; screens are made
    // only after that).
    Q_PROPERTY(SettingsModel* settings READ settings NOTIFY contextChanged)
    // The window's snackbars: raised from anywhere, shown above everything.
    Q_PROPERTY(NoticeCenter* notices READ notices CONSTANT)
    // The window's confirmations: asked from anywhere, in one dialog above everything.
    Q_PROPERTY(ConfirmationCenter* confirmations READ confirmations CONSTANT)
    // Files opened with the app from outside; the chat list takes the chat files among them.
    Q_PROPERTY(OpenedFiles* openedFiles READ openedFiles CONSTANT)

public:
    explicit AppBridge(const QString& databasePath, QObject* parent = nullptr);

    static void setInstance(AppBridge* bridge);
    static AppBridge* create(QQmlEngine*, QJSEngine*);
    // The instance QML sees, for view models that QML creates and that need the services.
    static AppBridge* instance();
    // The context of that instance: null before the database is open.
    static AppContext* currentContext();

    QString databasePath() const { return m_databasePath; }
    QString databaseProblem() const { return m_databaseProblem; }
    bool databaseReady() const { return m_databaseProblem.isEmpty(); }
    void setDatabaseProblem(const QString& problem);
    // Once the database is open, the services are reachable through the context.
    void attach(AppContext* context);
    // None until the database is open.
    AppContext* context() const { return m_context; }
    bool reduceAnimations() const;
    SettingsModel* settings() const { return m_settings.get(); }
    NoticeCenter* notices() const { return m_notices; }
    ConfirmationCenter* confirmations() const { return m_confirmations; }
    OpenedFiles* openedFiles() const { return m_openedFiles; }

    // What the user sees for an error text: {icon (an icon-font name), title, message, retry},
    // the shape the error-state view takes.
    Q_INVOKABLE static QVariantMap classifyError(const QString& errorText);

    // Asks the user to confirm a destructive action; `answer` is called once with true or false.
    Q_INVOKABLE void confirm(const QString& title, const QString& message, const QString& action,
        const QJSValue& answer);

    Q_INVOKABLE void retryOpeningDatabase();
    Q_INVOKABLE void quit();

signals:
    void databaseProblemChanged();
    void retryRequested();
    // The library is to be replaced by the snapshot (whose "before" copy is already taken).
    void restoreRequested(const QString& snapshotId);
    void reduceAnimationsChanged();
    void contextChanged();

private:
    QString m_databasePath;
    QString m_databaseProblem;
    AppContext* m_context = nullptr;
    std::unique_ptr<SettingsModel> m_settings;
    NoticeCenter* m_notices;
    ConfirmationCenter* m_confirmations;
    OpenedFiles* m_openedFiles;
};
