#pragma once

#include "app/common/screenmodel.h"

// The settings hub's view model: the hub shows its entries once the settings are loaded, the
// error state (whose retry reads them again) when they could not be; the entries read and
// write the settings through App.settings.
class SettingsHubModel : public ScreenModel {
    Q_OBJECT

public:
    explicit SettingsHubModel(AppContext* context, QObject* parent = nullptr);

    void reload() override;

private:
    void follow();
};
