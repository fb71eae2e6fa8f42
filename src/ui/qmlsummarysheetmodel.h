#pragma once

#include "app/summarysheetmodel.h"

#include <QtQml/qqmlregistration.h>

// The summary sheet's view model as QML creates it: the sheet sets `chatId`, and the services
// come from the app's context.
class QmlSummarySheetModel : public SummarySheetModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SummarySheetModel)

public:
    explicit QmlSummarySheetModel(QObject* parent = nullptr);
};
