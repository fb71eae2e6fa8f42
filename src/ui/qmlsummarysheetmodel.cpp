/*
 * Builds the summary sheet's model on the app's context, or on a null context while no AppBridge
 * instance exists.
 */
#include "qmlsummarysheetmodel.h"

#include "appbridge.h"

QmlSummarySheetModel::QmlSummarySheetModel(QObject* parent)
    : SummarySheetModel(AppBridge::instance() ? AppBridge::instance()->context() : nullptr, parent)
{
}
