#pragma once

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
