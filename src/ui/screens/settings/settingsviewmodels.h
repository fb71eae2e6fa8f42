#pragma once

#include "app/settings/settingshubmodel.h"
#include "appbridge.h"

#include <QtQml/qqmlregistration.h>

// The settings screens' view models as QML creates them: the services come from the app's
// context.
class QmlSettingsHubModel : public SettingsHubModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsHubModel)

public:
    explicit QmlSettingsHubModel(QObject* parent = nullptr)
        : SettingsHubModel(AppBridge::currentContext(), parent)
    {
    }
};
