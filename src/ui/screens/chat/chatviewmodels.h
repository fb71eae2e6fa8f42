/*
 * Makes the chat screen's models creatable from QML by giving each a constructor that needs no
 * arguments. QML default-constructs an element and only then assigns its properties, so the
 * context has to reach the base class here, before any property setter runs. The classes add no
 * state or behaviour of their own.
 */
#pragma once

#include "app/chat/chatoptionsmodel.h"
#include "app/chat/chatscreenmodel.h"
#include "app/chat/promptinspectormodel.h"
#include "app/chat/summarysheetmodel.h"
#include "appbridge.h"

#include <QtQml/qqmlregistration.h>

// The chat screen's view models as QML creates them: the services come from the app's context.
class QmlChatScreenModel : public ChatScreenModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatScreenModel)

public:
    // The context is looked up once per object, at construction; a model that already exists does
    // not look it up again here.
    explicit QmlChatScreenModel(QObject* parent = nullptr)
        : ChatScreenModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlChatOptionsModel : public ChatOptionsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatOptionsModel)

public:
    explicit QmlChatOptionsModel(QObject* parent = nullptr)
        : ChatOptionsModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlSummarySheetModel : public SummarySheetModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SummarySheetModel)

public:
    explicit QmlSummarySheetModel(QObject* parent = nullptr)
        : SummarySheetModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlPromptInspectorModel : public PromptInspectorModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PromptInspectorModel)

public:
    explicit QmlPromptInspectorModel(QObject* parent = nullptr)
        : PromptInspectorModel(AppBridge::currentContext(), parent)
    {
    }
};
