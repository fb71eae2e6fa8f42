#pragma once

#include "app/common/screenmodel.h"

// The view model of a settings screen (the hub and the screens it opens): the screen shows its
// controls once the settings are loaded, its error state (whose retry reads them again) when
// they could not be; the controls read and write the settings through App.settings.
class SettingsScreenModel : public ScreenModel {
    Q_OBJECT

public:
    explicit SettingsScreenModel(AppContext* context, QObject* parent = nullptr);

    void reload() override;

private:
    void follow();
};
