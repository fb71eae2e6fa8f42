/*
 * Lets QML create the models that edit and manage folders and tags. The edit and manage models are
 * separate objects with no link between them here, so whatever one must learn from the other has
 * to travel through the base classes or the QML that uses them.
 */
#pragma once

#include "app/chats/foldereditmodel.h"
#include "app/chats/foldermanagemodel.h"
#include "app/chats/tageditmodel.h"
#include "app/chats/tagmanagemodel.h"
#include "appbridge.h"

#include <QtQml/qqmlregistration.h>

// The folder and tag screens' and dialogs' view models as QML creates them: the services come
// from the app's context.
class QmlFolderEditModel : public FolderEditModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(FolderEditModel)

public:
    // If the base constructor gains a parameter, it has to be supplied here, because QML passes no
    // arguments.
    explicit QmlFolderEditModel(QObject* parent = nullptr)
        : FolderEditModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlTagEditModel : public TagEditModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TagEditModel)

public:
    explicit QmlTagEditModel(QObject* parent = nullptr)
        : TagEditModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlFolderManageModel : public FolderManageModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(FolderManageModel)

public:
    explicit QmlFolderManageModel(QObject* parent = nullptr)
        : FolderManageModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlTagManageModel : public TagManageModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TagManageModel)

public:
    explicit QmlTagManageModel(QObject* parent = nullptr)
        : TagManageModel(AppBridge::currentContext(), parent)
    {
    }
};
