/*
 * Owns the in-memory settings record and keeps it behind the store. A load puts either a record or
 * an error into the state. Each setter awaits the repository write, then patches a copy of the
 * current record and publishes it, or loads again if there is no record to patch. An exception
 * from the write leaves the setter before the state is touched. Single settings share writeField,
 * while values that belong together are written in one repository call and patched in one step.
 * After each suspension a guarded pointer is checked before members are used, since the notifier
 * may be gone by then.
 */
#include "app/settings/settingsnotifier.h"

#include "core/utils/logger.h"
#include "domain/entities/settingkeys.h"
#include "domain/repositories/settingsrepository.h"

#include <QPointer>

namespace {

const Logger logger("SettingsNotifier");

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

SettingsNotifier::SettingsNotifier(SettingsRepository& repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
{
    // The task is dropped on purpose: the coroutine starts at once and runs on by itself, and it
    // turns a failed read into an error state instead of throwing.
    loadSettings();
}

// The new state must be in place before the signal, because listeners read state() from their
// slots. There is no comparison, so each call signals, even for an equal record.
void SettingsNotifier::setState(AsyncValue<AppSettingsEntity> state)
{
    m_state = std::move(state);
    emit changed();
}

void SettingsNotifier::reload()
{
    // Publishing the loading state drops the present record, so until the load ends patchRecord
    // finds nothing to patch and getters built on the record use their fallbacks.
    setState(AsyncValue<AppSettingsEntity>::loading());
    loadSettings();
}

QCoro::Task<void> SettingsNotifier::loadSettings()
{
    // A load can outlive the notifier; it then drops its result.
    QPointer<SettingsNotifier> self(this);
    std::optional<AppSettingsEntity> settings;
    // Kept outside the handler so that the error state built further down can carry both the
    // exception and its text.
    std::exception_ptr failure;
    QString message;
    try {
        settings = co_await m_repository.getSettings();
    } catch (...) {
        failure = std::current_exception();
        message = currentExceptionMessage();
    }
    // From here on members are used, so this test has to come straight after the wait.
    if (!self)
        co_return;
    if (settings) {
        setState(AsyncValue<AppSettingsEntity>::data(std::move(*settings)));
    } else {
        logger.error(QStringLiteral("Failed to load the settings"), message);
        setState(AsyncValue<AppSettingsEntity>::error(failure, message));
    }
}

// Runs without suspending and starts from the record as it is now, not as it was when the write
// began. Overlapping writes therefore keep each other's results: if temperature is patched while
// topP is still being saved, the later topP patch starts from a record that already has the new
// temperature.
bool SettingsNotifier::patchRecord(const std::function<void(AppSettingsEntity::Fields&)>& patch)
{
    const AppSettingsEntity* record = m_state.value();
    if (!record)
        return false;
    // The patch works on a copy of the fields, from which a new record is built; fields it leaves
    // alone keep their values.
    AppSettingsEntity::Fields fields = record->fields();
    patch(fields);
    setState(AsyncValue<AppSettingsEntity>::data(AppSettingsEntity(std::move(fields))));
    return true;
}

namespace {

// Overloads that pick the repository call from the value's type, so that writeField can be one
// template. They stand before it so that its unqualified call finds them. Key and value are taken
// by copy and stay alive in the coroutine while the write is pending.
QCoro::Task<void> store(SettingsRepository& repository, QString key, QString value)
{
    co_await repository.setString(std::move(key), std::move(value));
}

QCoro::Task<void> store(SettingsRepository& repository, QString key, bool value)
{
    co_await repository.setBool(std::move(key), value);
}

QCoro::Task<void> store(SettingsRepository& repository, QString key, int value)
{
    co_await repository.setInt(std::move(key), value);
}

QCoro::Task<void> store(SettingsRepository& repository, QString key, double value)
{
    co_await repository.setDouble(std::move(key), value);
}

} // namespace

// Saves one setting and then shows it. V is deduced from both the field and the value, so the two
// must have the same type, and that type also selects the store overload: an int field goes
// through setInt, a bool through setBool.
template <typename V>
QCoro::Task<void> SettingsNotifier::writeField(
    const char* name, V AppSettingsEntity::Fields::*field, V value)
{
    QPointer<SettingsNotifier> self(this);
    // If this throws, the coroutine ends here and the record keeps its old value.
    co_await store(m_repository, key(name), value);
    if (!self)
        co_return;
    // Capturing `value` by reference is fine because it lives in this coroutine's frame and the
    // patch runs before patchRecord returns.
    const bool patched = patchRecord(
        [field, &value](AppSettingsEntity::Fields& fields) { fields.*field = value; });
    // No record means a load is pending or has failed. Reading again picks up the value just
    // written, and a failure of that read ends up in the state, not as an exception from this
    // setter.
    if (!patched)
        co_await loadSettings();
}

QCoro::Task<void> SettingsNotifier::setApiBaseUrl(QString value)
{
    co_await writeField(SettingKeys::apiBaseUrl, &AppSettingsEntity::Fields::apiBaseUrl, value);
}

QCoro::Task<void> SettingsNotifier::setApiModel(QString value)
{
    co_await writeField(SettingKeys::apiModel, &AppSettingsEntity::Fields::apiModel, value);
}

QCoro::Task<void> SettingsNotifier::setApiProviderId(QString value)
{
    co_await writeField(
        SettingKeys::apiProviderId, &AppSettingsEntity::Fields::apiProviderId, value);
}

// The three values go to the repository in one call and into the record in one patch. Listeners
// get a single signal and never see a record with, say, the new base URL next to the old model.
QCoro::Task<void> SettingsNotifier::setApiConfiguration(
    QString baseUrl, QString model, QString providerId)
{
    QPointer<SettingsNotifier> self(this);
    const QList<std::pair<QString, QJsonValue>> values {
        { key(SettingKeys::apiBaseUrl), baseUrl },
        { key(SettingKeys::apiModel), model },
        { key(SettingKeys::apiProviderId), providerId },
    };
    co_await m_repository.setValues(values);
    if (!self)
        co_return;
    const bool patched = patchRecord([&](AppSettingsEntity::Fields& fields) {
        fields.apiBaseUrl = baseUrl;
        fields.apiModel = model;
        fields.apiProviderId = providerId;
    });
    if (!patched)
        co_await loadSettings();
}

QCoro::Task<void> SettingsNotifier::setTemperature(double value)
{
    co_await writeField(SettingKeys::temperature, &AppSettingsEntity::Fields::temperature, value);
}

QCoro::Task<void> SettingsNotifier::setTopP(double value)
{
    co_await writeField(SettingKeys::topP, &AppSettingsEntity::Fields::topP, value);
}

QCoro::Task<void> SettingsNotifier::setMaxTokens(int value)
{
    co_await writeField(SettingKeys::maxTokens, &AppSettingsEntity::Fields::maxTokens, value);
}

QCoro::Task<void> SettingsNotifier::setStreaming(bool value)
{
    co_await writeField(SettingKeys::streaming, &AppSettingsEntity::Fields::streaming, value);
}

QCoro::Task<void> SettingsNotifier::setShowThinking(bool value)
{
    co_await writeField(SettingKeys::showThinking, &AppSettingsEntity::Fields::showThinking, value);
}

QCoro::Task<void> SettingsNotifier::setContextMaxTokens(int value)
{
    co_await writeField(
        SettingKeys::contextMaxTokens, &AppSettingsEntity::Fields::contextMaxTokens, value);
}

QCoro::Task<void> SettingsNotifier::setAutoScroll(bool value)
{
    co_await writeField(SettingKeys::autoScroll, &AppSettingsEntity::Fields::autoScroll, value);
}

QCoro::Task<void> SettingsNotifier::setConfirmDelete(bool value)
{
    co_await writeField(
        SettingKeys::confirmDelete, &AppSettingsEntity::Fields::confirmDelete, value);
}

QCoro::Task<void> SettingsNotifier::setShowTokenCount(bool value)
{
    co_await writeField(
        SettingKeys::showTokenCount, &AppSettingsEntity::Fields::showTokenCount, value);
}

// Takes no value because this step only ever goes one way: nothing here sets the flag back to
// false.
QCoro::Task<void> SettingsNotifier::setOnboardingCompleted()
{
    co_await writeField(
        SettingKeys::onboardingCompleted, &AppSettingsEntity::Fields::onboardingCompleted, true);
}

QCoro::Task<void> SettingsNotifier::setSummaryEnabled(bool value)
{
    co_await writeField(
        SettingKeys::summaryEnabled, &AppSettingsEntity::Fields::summaryEnabled, value);
}

QCoro::Task<void> SettingsNotifier::setSummaryTriggerInterval(int value)
{
    co_await writeField(SettingKeys::summaryTriggerInterval,
        &AppSettingsEntity::Fields::summaryTriggerInterval, value);
}

QCoro::Task<void> SettingsNotifier::setSummaryRecentMessageCount(int value)
{
    co_await writeField(SettingKeys::summaryRecentMessageCount,
        &AppSettingsEntity::Fields::summaryRecentMessageCount, value);
}

QCoro::Task<void> SettingsNotifier::setSummaryMaxTokens(int value)
{
    co_await writeField(
        SettingKeys::summaryMaxTokens, &AppSettingsEntity::Fields::summaryMaxTokens, value);
}

// Replaces both texts, so a caller changing only one must pass the current value of the other. An
// empty string is written like any other text.
QCoro::Task<void> SettingsNotifier::setSummaryText(QString model, QString prompt)
{
    QPointer<SettingsNotifier> self(this);
    const QList<std::pair<QString, QJsonValue>> values {
        { key(SettingKeys::summaryModel), model },
        { key(SettingKeys::summaryPrompt), prompt },
    };
    co_await m_repository.setValues(values);
    if (!self)
        co_return;
    // One patch for both fields, hence one signal; two patches would briefly show the new model
    // with the old prompt.
    const bool patched = patchRecord([&](AppSettingsEntity::Fields& fields) {
        fields.summaryModel = model;
        fields.summaryPrompt = prompt;
    });
    if (!patched)
        co_await loadSettings();
}

QCoro::Task<void> SettingsNotifier::setGhostwritingEnabled(bool value)
{
    co_await writeField(
        SettingKeys::ghostwritingEnabled, &AppSettingsEntity::Fields::ghostwritingEnabled, value);
}

// Same contract as setSummaryText: both texts are overwritten, together in the store call and in
// the record.
QCoro::Task<void> SettingsNotifier::setGhostwritingText(QString model, QString prompt)
{
    QPointer<SettingsNotifier> self(this);
    const QList<std::pair<QString, QJsonValue>> values {
        { key(SettingKeys::ghostwritingModel), model },
        { key(SettingKeys::ghostwritingPrompt), prompt },
    };
    co_await m_repository.setValues(values);
    if (!self)
        co_return;
    const bool patched = patchRecord([&](AppSettingsEntity::Fields& fields) {
        fields.ghostwritingModel = model;
        fields.ghostwritingPrompt = prompt;
    });
    // Without a record there is nothing to patch, so the saved pair is read back with everything
    // else.
    if (!patched)
        co_await loadSettings();
}
