#pragma once

#include "app/onboarding/onboardingmodel.h"
#include "appbridge.h"

#include <QtQml/qqmlregistration.h>

// The first-run guide's view model as QML creates it: the services come from the app's context.
class QmlOnboardingModel : public OnboardingModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(OnboardingModel)

public:
    explicit QmlOnboardingModel(QObject* parent = nullptr)
        : OnboardingModel(AppBridge::currentContext(), parent)
    {
    }
};
