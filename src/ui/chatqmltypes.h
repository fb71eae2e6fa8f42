#pragma once

#include "app/chatoptionsmodel.h"
#include "app/chatscreenmodel.h"

#include <QtQml/qqmlregistration.h>

// The chat screen's view models live below the views; QML creates them by these names.
class QmlChatScreenModel : public ChatScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatScreenModel)

public:
    using ChatScreenModel::ChatScreenModel;
};

class QmlChatOptionsModel : public ChatOptionsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatOptionsModel)

public:
    using ChatOptionsModel::ChatOptionsModel;
};
