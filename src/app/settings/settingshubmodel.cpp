/*
 * Mirrors the shared settings notifier's state into this screen's ready, failed or loading state,
 * at construction and on each change signal. A reload goes to the notifier, whose signals then
 * update the screen.
 */
#include "app/settings/settingshubmodel.h"

#include "app/appcontext.h"
#include "app/settings/settingsnotifier.h"

SettingsHubModel::SettingsHubModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    if (!context)
        return;
    connect(
        &context->settingsNotifier(), &SettingsNotifier::changed, this, &SettingsHubModel::follow);
    // The signal reports only later changes, so the current state is taken here.
    follow();
}

void SettingsHubModel::follow()
{
    const auto& state = context()->settingsNotifier().state();
    if (state.hasValue())
        setReady();
    else if (state.hasError())
        setFailed(state.exception(), state.errorMessage());
    else
        setLoading();
}

void SettingsHubModel::reload()
{
    if (context())
        context()->settingsNotifier().reload();
}
