/*
 * Registers the models for listing, importing, tagging, moving, selecting and searching chats as
 * QML elements. Each class is a thin layer over its base: the base takes its dependencies as
 * constructor arguments, which QML cannot pass, and the subclass fetches them at construction.
 * None of them is a singleton, so each use in QML makes a separate object with its own state.
 */
#pragma once

#include "app/chats/chatimportmodel.h"
#include "app/chats/chatlistmodel.h"
#include "app/chats/chatmovemodel.h"
#include "app/chats/chatsearchmodel.h"
#include "app/chats/chatselectionactions.h"
#include "app/chats/chattagpickermodel.h"
#include "appbridge.h"
#include "data/search/searchservice.h"

#include <QtQml/qqmlregistration.h>

// The chat organisation screens' view models as QML creates them: the services come from the
// app's context.
class QmlChatListModel : public ChatListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatListModel)

public:
    // `parent` must keep its default, since QML can only create types that are
    // default-constructible.
    explicit QmlChatListModel(QObject* parent = nullptr)
        : ChatListModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlChatImportModel : public ChatImportModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatImportModel)

public:
    explicit QmlChatImportModel(QObject* parent = nullptr)
        : ChatImportModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlChatTagPickerModel : public ChatTagPickerModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatTagPickerModel)

public:
    explicit QmlChatTagPickerModel(QObject* parent = nullptr)
        : ChatTagPickerModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlChatMoveModel : public ChatMoveModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatMoveModel)

public:
    explicit QmlChatMoveModel(QObject* parent = nullptr)
        : ChatMoveModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlChatSelectionActions : public ChatSelectionActions {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatSelectionActions)

public:
    explicit QmlChatSelectionActions(QObject* parent = nullptr)
        : ChatSelectionActions(AppBridge::currentContext(), parent)
    {
    }
};

class QmlChatSearchModel : public ChatSearchModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatSearchModel)

public:
    // Search needs a second dependency besides the context, the shared SearchService instance. It
    // is also fetched when the model is constructed, so the service has to be set up before QML
    // creates this element.
    explicit QmlChatSearchModel(QObject* parent = nullptr)
        : ChatSearchModel(AppBridge::currentContext(), SearchService::instance(), parent)
    {
    }
};
