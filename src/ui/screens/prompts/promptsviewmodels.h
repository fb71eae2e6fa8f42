/*
 * Binds the system prompt, prebaked prompt and import models to QML. The bases stay free of
 * AppBridge in their constructor arguments, so C++ code can build them on a context of its choice,
 * while the subclasses fix that choice to the current one. A further prompt model needs the same
 * three parts: the element macro, a defaulted parent and the context passed to the base.
 */
#pragma once

#include "app/prompts/prebakedpromptconfigmodel.h"
#include "app/prompts/stimportmodel.h"
#include "app/prompts/systemprompteditmodel.h"
#include "app/prompts/systempromptsmodel.h"
#include "appbridge.h"

#include <QtQml/qqmlregistration.h>

// The prompt screens' view models as QML creates them: the services come from the app's
// context.
class QmlSystemPromptsModel : public SystemPromptsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SystemPromptsModel)

public:
    explicit QmlSystemPromptsModel(QObject* parent = nullptr)
        : SystemPromptsModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlSystemPromptEditModel : public SystemPromptEditModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SystemPromptEditModel)

public:
    explicit QmlSystemPromptEditModel(QObject* parent = nullptr)
        : SystemPromptEditModel(AppBridge::currentContext(), parent)
    {
    }
};

class QmlPrebakedPromptConfigModel : public PrebakedPromptConfigModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PrebakedPromptConfigModel)

public:
    explicit QmlPrebakedPromptConfigModel(QObject* parent = nullptr)
        : PrebakedPromptConfigModel(AppBridge::currentContext(), parent)
    {
    }
};

// The element name must stay distinct from the other names registered in the same QML module.
class QmlStImportModel : public StImportModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(StImportModel)

public:
    explicit QmlStImportModel(QObject* parent = nullptr)
        : StImportModel(AppBridge::currentContext(), parent)
    {
    }
};
