/*
 * Translates the shared settings notifier's state into the screen's ready, failed or loading
 * state, at construction and after each change. Retrying only asks the notifier to load again; its
 * signals bring the outcome back through follow().
 */
#include "app/settings/settingsscreenmodel.h"

#include "app/appcontext.h"
#include "app/settings/settingsnotifier.h"

SettingsScreenModel::SettingsScreenModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    // Without a context there is nothing to follow, and reload() does nothing either.
    if (!context)
        return;
    connect(&context->settingsNotifier(), &SettingsNotifier::changed, this,
        &SettingsScreenModel::follow);
    follow();
}

void SettingsScreenModel::follow()
{
    const auto& state = context()->settingsNotifier().state();
    if (state.hasValue())
        setReady();
    else if (state.hasError())
        setFailed(state.exception(), state.errorMessage());
    else
        setLoading();
}

void SettingsScreenModel::reload()
{
    if (context())
        context()->settingsNotifier().reload();
}
