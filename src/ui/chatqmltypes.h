#pragma once

#include "app/chatoptionsmodel.h"
#include "app/chatscreenmodel.h"

#include <QtQml/qqml.h>

// The chat screen's view models live below the views; QML creates them by these names.
struct ChatScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(ChatScreenModel)
    QML_NAMED_ELEMENT(ChatScreenModel)
};

struct ChatOptionsModelForeign {
    Q_GADGET
    QML_FOREIGN(ChatOptionsModel)
    QML_NAMED_ELEMENT(ChatOptionsModel)
};
