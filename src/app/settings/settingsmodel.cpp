#include "settingsmodel.h"

#include "app/settings/reduceanimationsnotifier.h"
#include "app/settings/settingsnotifier.h"
#include "core/errors/errordescription.h"
#include "core/utils/logger.h"

#include <QPointer>

namespace {

const Logger logger("SettingsModel");

} // namespace

SettingsModel::SettingsModel(
    SettingsNotifier& settings, ReduceAnimationsNotifier& reduceAnimations, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_reduceAnimations(reduceAnimations)
{
    connect(&settings, &SettingsNotifier::changed, this, &SettingsModel::changed);
    connect(&reduceAnimations, &ReduceAnimationsNotifier::changed, this,
        &SettingsModel::reduceAnimationsChanged);
}

const AppSettingsEntity* SettingsModel::settings() const
{
    return m_settings.state().value();
}

bool SettingsModel::loaded() const
{
    return settings() != nullptr;
}

bool SettingsModel::onboardingCompleted() const
{
    return settings() && settings()->onboardingCompleted();
}

bool SettingsModel::reduceAnimations() const
{
    return m_reduceAnimations.state();
}

void SettingsModel::setReduceAnimations(bool value)
{
    if (value != m_reduceAnimations.state())
        write(m_reduceAnimations.toggle());
}

QCoro::Task<void> SettingsModel::write(QCoro::Task<void> task)
{
    QPointer<SettingsModel> self(this);
    try {
        co_await std::move(task);
    } catch (...) {
        const QString text = ErrorDescription::describe(std::current_exception());
        logger.warning(QStringLiteral("Could not save a setting: ") + text);
        if (self)
            emit self->writeFailed(QStringLiteral("Could not save the setting: ") + text);
    }
}

void SettingsModel::refuseWhileLoading()
{
    emit writeFailed(QStringLiteral("Settings are still loading; try again in a moment."));
}


QString SettingsModel::apiBaseUrl() const
{
    return settings() ? settings()->apiBaseUrl() : QString();
}

void SettingsModel::setApiBaseUrl(const QString& value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->apiBaseUrl() != value)
        write(m_settings.setApiBaseUrl(value));
}

QString SettingsModel::apiModel() const
{
    return settings() ? settings()->apiModel() : QString();
}

void SettingsModel::setApiModel(const QString& value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->apiModel() != value)
        write(m_settings.setApiModel(value));
}

QString SettingsModel::apiProviderId() const
{
    return settings() ? settings()->apiProviderId() : QString();
}

void SettingsModel::setApiProviderId(const QString& value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->apiProviderId() != value)
        write(m_settings.setApiProviderId(value));
}

double SettingsModel::temperature() const
{
    return settings() ? settings()->temperature() : 0.0;
}

void SettingsModel::setTemperature(double value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->temperature() != value)
        write(m_settings.setTemperature(value));
}

double SettingsModel::topP() const
{
    return settings() ? settings()->topP() : 0.0;
}

void SettingsModel::setTopP(double value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->topP() != value)
        write(m_settings.setTopP(value));
}

int SettingsModel::maxTokens() const
{
    return settings() ? settings()->maxTokens() : 0;
}

void SettingsModel::setMaxTokens(int value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->maxTokens() != value)
        write(m_settings.setMaxTokens(value));
}

bool SettingsModel::streaming() const
{
    return settings() ? settings()->streaming() : false;
}

void SettingsModel::setStreaming(bool value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->streaming() != value)
        write(m_settings.setStreaming(value));
}

bool SettingsModel::showThinking() const
{
    return settings() ? settings()->showThinking() : false;
}

void SettingsModel::setShowThinking(bool value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->showThinking() != value)
        write(m_settings.setShowThinking(value));
}

int SettingsModel::contextMaxTokens() const
{
    return settings() ? settings()->contextMaxTokens() : 0;
}

void SettingsModel::setContextMaxTokens(int value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->contextMaxTokens() != value)
        write(m_settings.setContextMaxTokens(value));
}

bool SettingsModel::autoScroll() const
{
    return settings() ? settings()->autoScroll() : true;
}

void SettingsModel::setAutoScroll(bool value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->autoScroll() != value)
        write(m_settings.setAutoScroll(value));
}

bool SettingsModel::confirmDelete() const
{
    return settings() ? settings()->confirmDelete() : true;
}

void SettingsModel::setConfirmDelete(bool value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->confirmDelete() != value)
        write(m_settings.setConfirmDelete(value));
}

bool SettingsModel::showTokenCount() const
{
    return settings() ? settings()->showTokenCount() : false;
}

void SettingsModel::setShowTokenCount(bool value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->showTokenCount() != value)
        write(m_settings.setShowTokenCount(value));
}

bool SettingsModel::summaryEnabled() const
{
    return settings() ? settings()->summaryEnabled() : false;
}

void SettingsModel::setSummaryEnabled(bool value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->summaryEnabled() != value)
        write(m_settings.setSummaryEnabled(value));
}

int SettingsModel::summaryTriggerInterval() const
{
    return settings() ? settings()->summaryTriggerInterval() : 0;
}

void SettingsModel::setSummaryTriggerInterval(int value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->summaryTriggerInterval() != value)
        write(m_settings.setSummaryTriggerInterval(value));
}

int SettingsModel::summaryRecentMessageCount() const
{
    return settings() ? settings()->summaryRecentMessageCount() : 0;
}

void SettingsModel::setSummaryRecentMessageCount(int value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->summaryRecentMessageCount() != value)
        write(m_settings.setSummaryRecentMessageCount(value));
}

int SettingsModel::summaryMaxTokens() const
{
    return settings() ? settings()->summaryMaxTokens() : 0;
}

void SettingsModel::setSummaryMaxTokens(int value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->summaryMaxTokens() != value)
        write(m_settings.setSummaryMaxTokens(value));
}

QString SettingsModel::summaryModel() const
{
    return settings() ? settings()->summaryModel() : QString();
}

void SettingsModel::setSummaryModel(const QString& value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->summaryModel() != value)
        write(m_settings.setSummaryText(value, settings->summaryPrompt()));
}

QString SettingsModel::summaryPrompt() const
{
    return settings() ? settings()->summaryPrompt() : QString();
}

void SettingsModel::setSummaryPrompt(const QString& value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->summaryPrompt() != value)
        write(m_settings.setSummaryText(settings->summaryModel(), value));
}

bool SettingsModel::ghostwritingEnabled() const
{
    return settings() ? settings()->ghostwritingEnabled() : false;
}

void SettingsModel::setGhostwritingEnabled(bool value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->ghostwritingEnabled() != value)
        write(m_settings.setGhostwritingEnabled(value));
}

QString SettingsModel::ghostwritingModel() const
{
    return settings() ? settings()->ghostwritingModel() : QString();
}

void SettingsModel::setGhostwritingModel(const QString& value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->ghostwritingModel() != value)
        write(m_settings.setGhostwritingText(value, settings->ghostwritingPrompt()));
}

QString SettingsModel::ghostwritingPrompt() const
{
    return settings() ? settings()->ghostwritingPrompt() : QString();
}

void SettingsModel::setGhostwritingPrompt(const QString& value)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    if (settings->ghostwritingPrompt() != value)
        write(m_settings.setGhostwritingText(settings->ghostwritingModel(), value));
}
