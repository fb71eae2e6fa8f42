#pragma once

#include "app/common/screenmodel.h"

#include <QtQml/qqmlregistration.h>

// The base of every screen's view model, known to QML for its status values
// (ScreenModel.Loading, ScreenModel.Ready, ScreenModel.Error) and for typed properties.
class QmlScreenModel : public ScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ScreenModel)
    QML_UNCREATABLE("A screen's view model is created by its screen.")

public:
    using ScreenModel::ScreenModel;
};
