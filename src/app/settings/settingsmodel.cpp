/*
 * Exposes the settings record to property bindings and turns property writes into asynchronous
 * saves. Getters read the notifier's current record, with a fallback while there is none. Apart
 * from the reduced-animation one, setters go through writeChanged, which refuses without a record,
 * skips equal values and otherwise hands the notifier's task to write, where a failure becomes a
 * log line and a signal. Nothing is cached here: a successful save changes the notifier's record,
 * and its forwarded signal makes bindings read again. The reduced-animation flag comes from its
 * own notifier and does not depend on the record.
 */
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
    // One signal serves all the properties backed by the record, so any change to it makes every
    // one of their bindings read again.
    connect(&settings, &SettingsNotifier::changed, this, &SettingsModel::changed);
    connect(&reduceAnimations, &ReduceAnimationsNotifier::changed, this,
        &SettingsModel::reduceAnimationsChanged);
}

// Null while the settings are loading or after their load failed, so callers must test it. Fetch
// it afresh for each use instead of keeping it across a suspension, because the notifier replaces
// its state on every change.
const AppSettingsEntity* SettingsModel::settings() const
{
    return m_settings.state().value();
}

bool SettingsModel::loaded() const
{
    return settings() != nullptr;
}

// False also means that there is no record yet; check loaded() to tell an unfinished onboarding
// from one that is not known.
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
    // The notifier can only negate its flag, so the comparison is what turns a toggle into a set:
    // with the flag false, a value of true toggles it to true, while a value of false does
    // nothing. Without it, setting the present value would flip the flag.
    if (value != m_reduceAnimations.state())
        write(m_reduceAnimations.toggle());
}

// Callers drop the returned task, so nobody would see an exception leaving this coroutine; each
// failure is therefore caught and reported here. The task is taken by value so that it lives in
// this coroutine's frame until it finishes.
QCoro::Task<void> SettingsModel::write(QCoro::Task<void> task)
{
    QPointer<SettingsModel> self(this);
    try {
        // The task began running when the caller created it. Awaiting it waits for the end and
        // rethrows here whatever it threw, even if it failed before this line.
        co_await std::move(task);
    } catch (...) {
        // The text is built and logged without touching any member, so a failed save reaches the
        // log even when the model was destroyed in the meantime; only the signal needs the object.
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

// Common path of the record-backed setters. `read` is the record's getter for the setting, and
// `write` receives the current record and returns the notifier's task. `write` is called before
// this method returns, which is why the setters' lambdas may capture their argument by reference;
// the notifier's coroutines take their own copies.
template <typename V, typename Value, typename Write>
void SettingsModel::writeChanged(
    const V& (AppSettingsEntity::*read)() const, const Value& value, Write write)
{
    const AppSettingsEntity* settings = this->settings();
    if (!settings) {
        refuseWhileLoading();
        return;
    }
    // Skipping equal values avoids a needless save when a control writes back what it has just
    // read. Doubles are compared exactly, so even a tiny difference is saved.
    if ((settings->*read)() != value)
        this->write(write(*settings));
}

QString SettingsModel::apiBaseUrl() const
{
    return settings() ? settings()->apiBaseUrl() : QString();
}

void SettingsModel::setApiBaseUrl(const QString& value)
{
    writeChanged(&AppSettingsEntity::apiBaseUrl, value,
        [&](const AppSettingsEntity&) { return m_settings.setApiBaseUrl(value); });
}

QString SettingsModel::apiModel() const
{
    return settings() ? settings()->apiModel() : QString();
}

void SettingsModel::setApiModel(const QString& value)
{
    writeChanged(&AppSettingsEntity::apiModel, value,
        [&](const AppSettingsEntity&) { return m_settings.setApiModel(value); });
}

QString SettingsModel::apiProviderId() const
{
    return settings() ? settings()->apiProviderId() : QString();
}

void SettingsModel::setApiProviderId(const QString& value)
{
    writeChanged(&AppSettingsEntity::apiProviderId, value,
        [&](const AppSettingsEntity&) { return m_settings.setApiProviderId(value); });
}

// Zero stands for "no record yet" here as in the other numeric getters, so it is not necessarily a
// stored value; loaded() tells the two apart.
double SettingsModel::temperature() const
{
    return settings() ? settings()->temperature() : 0.0;
}

void SettingsModel::setTemperature(double value)
{
    writeChanged(&AppSettingsEntity::temperature, value,
        [&](const AppSettingsEntity&) { return m_settings.setTemperature(value); });
}

double SettingsModel::topP() const
{
    return settings() ? settings()->topP() : 0.0;
}

void SettingsModel::setTopP(double value)
{
    writeChanged(&AppSettingsEntity::topP, value,
        [&](const AppSettingsEntity&) { return m_settings.setTopP(value); });
}

int SettingsModel::maxTokens() const
{
    return settings() ? settings()->maxTokens() : 0;
}

void SettingsModel::setMaxTokens(int value)
{
    writeChanged(&AppSettingsEntity::maxTokens, value,
        [&](const AppSettingsEntity&) { return m_settings.setMaxTokens(value); });
}

bool SettingsModel::streaming() const
{
    return settings() ? settings()->streaming() : false;
}

void SettingsModel::setStreaming(bool value)
{
    writeChanged(&AppSettingsEntity::streaming, value,
        [&](const AppSettingsEntity&) { return m_settings.setStreaming(value); });
}

bool SettingsModel::showThinking() const
{
    return settings() ? settings()->showThinking() : false;
}

void SettingsModel::setShowThinking(bool value)
{
    writeChanged(&AppSettingsEntity::showThinking, value,
        [&](const AppSettingsEntity&) { return m_settings.setShowThinking(value); });
}

int SettingsModel::contextMaxTokens() const
{
    return settings() ? settings()->contextMaxTokens() : 0;
}

void SettingsModel::setContextMaxTokens(int value)
{
    writeChanged(&AppSettingsEntity::contextMaxTokens, value,
        [&](const AppSettingsEntity&) { return m_settings.setContextMaxTokens(value); });
}

bool SettingsModel::autoScroll() const
{
    // Falls back to true, as confirmDelete does, while the other switches read false until the
    // record is there.
    return settings() ? settings()->autoScroll() : true;
}

void SettingsModel::setAutoScroll(bool value)
{
    writeChanged(&AppSettingsEntity::autoScroll, value,
        [&](const AppSettingsEntity&) { return m_settings.setAutoScroll(value); });
}

bool SettingsModel::confirmDelete() const
{
    // With no record the answer is true, so a caller that honours it asks before deleting instead
    // of skipping the question.
    return settings() ? settings()->confirmDelete() : true;
}

void SettingsModel::setConfirmDelete(bool value)
{
    writeChanged(&AppSettingsEntity::confirmDelete, value,
        [&](const AppSettingsEntity&) { return m_settings.setConfirmDelete(value); });
}

bool SettingsModel::showTokenCount() const
{
    return settings() ? settings()->showTokenCount() : false;
}

void SettingsModel::setShowTokenCount(bool value)
{
    writeChanged(&AppSettingsEntity::showTokenCount, value,
        [&](const AppSettingsEntity&) { return m_settings.setShowTokenCount(value); });
}

bool SettingsModel::summaryEnabled() const
{
    return settings() ? settings()->summaryEnabled() : false;
}

void SettingsModel::setSummaryEnabled(bool value)
{
    writeChanged(&AppSettingsEntity::summaryEnabled, value,
        [&](const AppSettingsEntity&) { return m_settings.setSummaryEnabled(value); });
}

int SettingsModel::summaryTriggerInterval() const
{
    return settings() ? settings()->summaryTriggerInterval() : 0;
}

void SettingsModel::setSummaryTriggerInterval(int value)
{
    writeChanged(&AppSettingsEntity::summaryTriggerInterval, value,
        [&](const AppSettingsEntity&) { return m_settings.setSummaryTriggerInterval(value); });
}

int SettingsModel::summaryRecentMessageCount() const
{
    return settings() ? settings()->summaryRecentMessageCount() : 0;
}

void SettingsModel::setSummaryRecentMessageCount(int value)
{
    writeChanged(&AppSettingsEntity::summaryRecentMessageCount, value,
        [&](const AppSettingsEntity&) { return m_settings.setSummaryRecentMessageCount(value); });
}

int SettingsModel::summaryMaxTokens() const
{
    return settings() ? settings()->summaryMaxTokens() : 0;
}

void SettingsModel::setSummaryMaxTokens(int value)
{
    writeChanged(&AppSettingsEntity::summaryMaxTokens, value,
        [&](const AppSettingsEntity&) { return m_settings.setSummaryMaxTokens(value); });
}

QString SettingsModel::summaryModel() const
{
    return settings() ? settings()->summaryModel() : QString();
}

void SettingsModel::setSummaryModel(const QString& value)
{
    // The notifier saves model and prompt as a pair, so the half that is not changing is taken
    // from the current record. With "A" and "P" stored, setting the model to "B" saves "B" and
    // "P"; passing an empty prompt would erase "P".
    writeChanged(&AppSettingsEntity::summaryModel, value, [&](const AppSettingsEntity& s) {
        return m_settings.setSummaryText(value, s.summaryPrompt());
    });
}

QString SettingsModel::summaryPrompt() const
{
    return settings() ? settings()->summaryPrompt() : QString();
}

void SettingsModel::setSummaryPrompt(const QString& value)
{
    // The mirror case: the stored model goes along unchanged with the new prompt.
    writeChanged(&AppSettingsEntity::summaryPrompt, value, [&](const AppSettingsEntity& s) {
        return m_settings.setSummaryText(s.summaryModel(), value);
    });
}

bool SettingsModel::ghostwritingEnabled() const
{
    return settings() ? settings()->ghostwritingEnabled() : false;
}

void SettingsModel::setGhostwritingEnabled(bool value)
{
    writeChanged(&AppSettingsEntity::ghostwritingEnabled, value,
        [&](const AppSettingsEntity&) { return m_settings.setGhostwritingEnabled(value); });
}

QString SettingsModel::ghostwritingModel() const
{
    return settings() ? settings()->ghostwritingModel() : QString();
}

void SettingsModel::setGhostwritingModel(const QString& value)
{
    // Saved as a pair like the summary texts, so the stored prompt has to be passed on with the
    // new model.
    writeChanged(&AppSettingsEntity::ghostwritingModel, value, [&](const AppSettingsEntity& s) {
        return m_settings.setGhostwritingText(value, s.ghostwritingPrompt());
    });
}

QString SettingsModel::ghostwritingPrompt() const
{
    return settings() ? settings()->ghostwritingPrompt() : QString();
}

void SettingsModel::setGhostwritingPrompt(const QString& value)
{
    // Here the stored model is the half that is passed on.
    writeChanged(&AppSettingsEntity::ghostwritingPrompt, value, [&](const AppSettingsEntity& s) {
        return m_settings.setGhostwritingText(s.ghostwritingModel(), value);
    });
}
