#pragma once

#include "app/chats/chatimportmodel.h"
#include "app/chats/chatlistmodel.h"
#include "appbridge.h"

#include <QtQml/qqmlregistration.h>

// The chat organisation screens' view models as QML creates them: the services come from the
// app's context.
class QmlChatListModel : public ChatListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatListModel)

public:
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
