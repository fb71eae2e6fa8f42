/*
 * Exposes the persona, character, gallery and lorebook models to QML under the names of their base
 * classes. The Qml prefix exists only in C++: QML files write PersonasModel, while the C++ type
 * they get is QmlPersonasModel. Renaming an element therefore breaks the QML files that use it,
 * whereas renaming the C++ class does not change the name QML sees. Each constructor hands the
 * current context to its base and does nothing else.
 */
#pragma once

#include "app/library/characterdetailmodel.h"
#include "app/library/charactereditmodel.h"
#include "app/library/gallerymodel.h"
#include "app/library/lorebookdetailmodel.h"
#include "app/library/lorebookentryeditmodel.h"
#include "app/library/lorebooksettingsmodel.h"
#include "app/library/lorebooksmodel.h"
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
    // Runs before QML has assigned any property, so the base starts out with the context but
    // without values set by the screen.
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

class QmlGalleryModel : public GalleryModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(GalleryModel)

public:
    explicit QmlGalleryModel(QObject* parent = nullptr)
        : GalleryModel(AppBridge::currentContext(), parent)
    {
    }
};

// Which character to show is not a constructor argument; a QML element can receive such a choice
// only after it has been built.
class QmlCharacterDetailModel : public CharacterDetailModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CharacterDetailModel)

public:
    explicit QmlCharacterDetailModel(QObject* parent = nullptr)
        : CharacterDetailModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlCharacterEditModel : public CharacterEditModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CharacterEditModel)

public:
    explicit QmlCharacterEditModel(QObject* parent = nullptr)
        : CharacterEditModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlLorebooksModel : public LorebooksModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(LorebooksModel)

public:
    explicit QmlLorebooksModel(QObject* parent = nullptr)
        : LorebooksModel(AppBridge::currentContext(), parent)
    {
    }
};

// Q_OBJECT is needed although the class adds no signals or properties: the element registration is
// tied to this class's own meta-object.
class QmlLorebookSettingsModel : public LorebookSettingsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(LorebookSettingsModel)

public:
    explicit QmlLorebookSettingsModel(QObject* parent = nullptr)
        : LorebookSettingsModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlLorebookDetailModel : public LorebookDetailModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(LorebookDetailModel)

public:
    explicit QmlLorebookDetailModel(QObject* parent = nullptr)
        : LorebookDetailModel(AppBridge::currentContext(), parent)
    {
    }
};

// Every instance is separate, so two open editors do not share fields held in the model.
class QmlLorebookEntryEditModel : public LorebookEntryEditModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(LorebookEntryEditModel)

public:
    explicit QmlLorebookEntryEditModel(QObject* parent = nullptr)
        : LorebookEntryEditModel(AppBridge::currentContext(), parent)
    {
    }
};
