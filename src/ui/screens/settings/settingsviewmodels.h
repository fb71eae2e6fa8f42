/*
 * Thin QML-facing subclasses that let QML build the settings models with no arguments. Each
 * constructor asks AppBridge for the current context and hands it to its base class, which holds
 * the behaviour. The snapshots class also forwards a restore signal to the bridge.
 */
#pragma once

#include "app/settings/apisettingsmodel.h"
#include "app/settings/settingsscreenmodel.h"
#include "app/settings/settingstextmodel.h"
#include "app/settings/snapshotsmodel.h"
#include "app/settings/syntaxcolorsettingsmodel.h"
#include "appbridge.h"

#include <QtQml/qqmlregistration.h>

// The settings screens' view models as QML creates them: the services come from the app's
// context.
class QmlSettingsScreenModel : public SettingsScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsScreenModel)

public:
    // The context is read once, while the object is built, so it must be in place before QML
    // creates the element.
    explicit QmlSettingsScreenModel(QObject* parent = nullptr)
        : SettingsScreenModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlApiSettingsModel : public ApiSettingsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ApiSettingsModel)

public:
    explicit QmlApiSettingsModel(QObject* parent = nullptr)
        : ApiSettingsModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlSettingsTextModel : public SettingsTextModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsTextModel)

public:
    explicit QmlSettingsTextModel(QObject* parent = nullptr)
        : SettingsTextModel(AppBridge::currentContext(), parent)
    {
    }
};

// QML knows this type by its base's name, without the Qml prefix.
class QmlSyntaxColorSettingsModel : public SyntaxColorSettingsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SyntaxColorSettingsModel)

public:
    explicit QmlSyntaxColorSettingsModel(QObject* parent = nullptr)
        : SyntaxColorSettingsModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlSnapshotsModel : public SnapshotsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SnapshotsModel)

public:
    // Without a bridge instance the model still works, but restoreReady is not forwarded.
    explicit QmlSnapshotsModel(QObject* parent = nullptr)
        : SnapshotsModel(AppBridge::currentContext(), parent)
    {
        // The application replaces the library (and this screen with it).
        if (AppBridge* bridge = AppBridge::instance())
            connect(this, &SnapshotsModel::restoreReady, bridge, &AppBridge::restoreRequested);
    }
};
