#pragma once

#include "app/library/personaeditmodel.h"
#include "app/library/personasmodel.h"
#include "appbridge.h"

#include <QtQml/qqmlregistration.h>

// The library screens' view models as QML creates them: the services come from the app's
// context.
class QmlPersonasModel : public PersonasModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PersonasModel)

public:
    explicit QmlPersonasModel(QObject* parent = nullptr)
        : PersonasModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlPersonaEditModel : public PersonaEditModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PersonaEditModel)

public:
    explicit QmlPersonaEditModel(QObject* parent = nullptr)
        : PersonaEditModel(AppBridge::currentContext(), parent)
    {
    }
};
