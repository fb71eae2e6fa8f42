/*
 * Fills the connection form once, when both the stored settings and the key have loaded, and from
 * then on works on its own copy of the text. Slow work runs in coroutines that the public methods
 * start without awaiting, so failures surface as notices, raised errors or the connection status,
 * not as exceptions to the caller. The model can be destroyed while one of them is suspended,
 * which is why members are touched after a resume only behind a QPointer check. Testing and
 * fetching store form values first, because the client they use comes from the context, not from
 * the form.
 */
#include "app/settings/apisettingsmodel.h"

#include "app/appcontext.h"
#include "app/settings/apikeynotifier.h"
#include "app/settings/apipresetsnotifier.h"
#include "app/settings/settingsnotifier.h"
#include "core/constants/providerpresets.h"
#include "core/errors/errordescription.h"
#include "core/errors/securestorageexception.h"
#include "core/utils/classifyerror.h"
#include "core/utils/logger.h"
#include "data/api/openaiclient.h"

#include <QPointer>

#include <algorithm>

namespace {

const Logger logger("ApiSettingsModel");

// The chip id used when no provider preset matches the URL.
const QString customPresetId = QStringLiteral("custom");

QString normalisedUrl(const QString& url)
{
    QString text = url.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

} // namespace

ApiSettingsModel::ApiSettingsModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_selectedPresetId(customPresetId)
{
    // Without a context there is nothing to follow: the form stays empty and unpopulated, which
    // also keeps save, test and fetch from storing anything.
    if (!context)
        return;
    connect(
        &context->settingsNotifier(), &SettingsNotifier::changed, this, &ApiSettingsModel::follow);
    connect(&context->apiKeyNotifier(), &ApiKeyNotifier::changed, this, &ApiSettingsModel::follow);
    connect(&context->apiPresetsNotifier(), &ApiPresetsNotifier::changed, this,
        &ApiSettingsModel::savedConfigurationsChanged);
    // The notifiers may have finished loading before the connections were made, in which case no
    // signal would come, so the present state is read by hand.
    follow();
}

void ApiSettingsModel::follow()
{
    // The model's own saves also make the notifiers change. Without this guard such a change would
    // write stored values over text still being typed.
    if (m_populated)
        return;
    const auto& settings = context()->settingsNotifier().state();
    const auto& key = context()->apiKeyNotifier().state();
    // Both halves are needed before anything is shown, so the form never appears with a URL but a
    // key still on its way. When both loads fail, the settings error is the one shown.
    if (settings.hasValue() && key.hasValue()) {
        m_baseUrl = settings.value()->apiBaseUrl();
        m_model = settings.value()->apiModel();
        m_apiKey = *key.value();
        m_selectedPresetId = matchPresetId(m_baseUrl);
        m_populated = true;
        emit formChanged();
        emit populatedChanged();
        setReady();
    } else if (settings.hasError()) {
        setFailed(settings.exception(), settings.errorMessage());
    } else if (key.hasError()) {
        setFailed(key.exception(), key.errorMessage());
    } else {
        setLoading();
    }
}

// Only restarts the two loads; their changed signals bring the result back through follow(), which
// ignores it once the form is populated.
void ApiSettingsModel::reload()
{
    if (!context())
        return;
    context()->settingsNotifier().reload();
    context()->apiKeyNotifier().reload();
}

void ApiSettingsModel::setBaseUrl(const QString& value)
{
    // Equal text ends here, so a field bound both ways does not keep triggering itself.
    if (m_baseUrl == value)
        return;
    m_baseUrl = value;
    m_selectedPresetId = matchPresetId(value);
    emit formChanged();
}

void ApiSettingsModel::setApiKey(const QString& value)
{
    if (m_apiKey == value)
        return;
    m_apiKey = value;
    emit formChanged();
}

void ApiSettingsModel::setModel(const QString& value)
{
    if (m_model == value)
        return;
    m_model = value;
    emit formChanged();
}

QVariantList ApiSettingsModel::providerPresets() const
{
    QVariantList list;
    for (const ProviderPreset& preset : ProviderPresets::all()) {
        list << QVariantMap { { QStringLiteral("id"), preset.id },
            { QStringLiteral("name"), preset.name },
            { QStringLiteral("baseUrl"), preset.baseUrl } };
    }
    return list;
}

// Rebuilt from the notifier's list at each read. The maps carry no key; it is read from the secret
// store only when a configuration is applied.
QVariantList ApiSettingsModel::savedConfigurations() const
{
    QVariantList list;
    if (!context())
        return list;
    for (const ApiPresetData& preset : context()->apiPresetsNotifier().state()) {
        list << QVariantMap { { QStringLiteral("id"), preset.id },
            { QStringLiteral("name"), preset.name }, { QStringLiteral("baseUrl"), preset.baseUrl },
            { QStringLiteral("model"), preset.model },
            { QStringLiteral("line"), configurationLine(preset.baseUrl, preset.model) } };
    }
    return list;
}

void ApiSettingsModel::choosePreset(const QString& id)
{
    const auto preset = ProviderPresets::byId(id);
    if (!preset)
        return;
    // Set directly and not through matchPresetId, which skips presets without a URL and so could
    // never select one. Such a preset leaves the URL field as it is, and the next edit of that
    // field matches the chip afresh.
    m_selectedPresetId = preset->id;
    if (!preset->baseUrl.isEmpty())
        m_baseUrl = preset->baseUrl;
    emit formChanged();
}

QString ApiSettingsModel::matchPresetId(const QString& baseUrl)
{
    const QString wanted = normalisedUrl(baseUrl);
    for (const ProviderPreset& preset : ProviderPresets::all()) {
        // A blank URL field would otherwise equal a preset that has no URL; skipping these makes
        // it "custom".
        if (preset.baseUrl.isEmpty())
            continue;
        if (normalisedUrl(preset.baseUrl).compare(wanted, Qt::CaseInsensitive) == 0)
            return preset.id;
    }
    return customPresetId;
}

QString ApiSettingsModel::configurationLine(const QString& baseUrl, const QString& model)
{
    // A URL of 30 characters is shown whole; one of 31 becomes its first 30 plus three dots.
    const QString url = baseUrl.size() > 30 ? baseUrl.left(30) + QStringLiteral("...") : baseUrl;
    return url + QStringLiteral("  •  ") + model;
}

void ApiSettingsModel::setConnection(QString status, QString message)
{
    m_connectionStatus = std::move(status);
    m_connectionMessage = std::move(message);
    emit connectionChanged();
}

// Answers false after any failure, which it has already reported, so callers need not raise it
// again. The key is taken by value because the coroutine outlives the call that started it.
QCoro::Task<bool> ApiSettingsModel::storeKey(QString key)
{
    QPointer<ApiSettingsModel> self(this);
    AppContext* context = this->context();
    try {
        co_await context->apiKeyNotifier().setApiKey(std::move(key));
        co_return true;
    } catch (const SecureStorageException& error) {
        logger.warning(QStringLiteral("Could not store the API key: %1").arg(error.what()));
        if (self) {
            self->raiseError(ErrorInfo { ErrorIcon::KeyOff, QStringLiteral("API Key Not Saved"),
                QStringLiteral("The system's secret store (keyring) is missing or locked, and "
                               "Loomwell keeps API keys nowhere else. Unlock or install a "
                               "keyring, then save again; your key is still in the field."),
                true });
        }
    } catch (...) {
        if (self)
            self->raiseError(std::current_exception());
    }
    co_return false;
}

QCoro::Task<bool> ApiSettingsModel::store()
{
    QPointer<ApiSettingsModel> self(this);
    AppContext* context = this->context();
    // Copied before the first wait, so an edit made while the configuration is being written does
    // not change which key is stored.
    const QString key = m_apiKey.trimmed();
    try {
        co_await context->settingsNotifier().setApiConfiguration(
            m_baseUrl.trimmed(), m_model.trimmed(), m_selectedPresetId);
    } catch (...) {
        logger.warning(QStringLiteral("Could not store the API configuration: ")
            + ErrorDescription::describe(std::current_exception()));
        if (self)
            self->raiseError(std::current_exception());
        co_return false;
    }
    // storeKey is a member and must not be called on a destroyed model. If it fails, the
    // configuration written above stays stored.
    if (!self)
        co_return false;
    co_return co_await storeKey(key);
}

void ApiSettingsModel::save(bool showNotice)
{
    runSave(showNotice, false);
}

void ApiSettingsModel::saveAndLeave()
{
    runSave(false, true);
}

QCoro::Task<void> ApiSettingsModel::runSave(bool showNotice, bool leave)
{
    if (!m_populated) {
        // Nothing was shown, so nothing can have been changed.
        if (leave)
            emit readyToLeave();
        co_return;
    }
    QPointer<ApiSettingsModel> self(this);
    const bool stored = co_await store();
    // store() has already reported its failure; returning without readyToLeave keeps the screen
    // open.
    if (!self || !stored)
        co_return;
    if (showNotice)
        raiseNotice(QStringLiteral("Settings saved"), NoticeCenter::Tone::Success);
    if (leave)
        emit readyToLeave();
}

void ApiSettingsModel::testConnection()
{
    // One test at a time: runTest raises the flag before its first wait, so a second press finds
    // it set.
    if (!m_populated || m_testing)
        return;
    runTest();
}

QCoro::Task<void> ApiSettingsModel::runTest()
{
    // Checked before anything is stored, so a test with a blank key leaves the saved settings
    // alone.
    if (m_apiKey.trimmed().isEmpty()) {
        setConnection(QStringLiteral("noApiKey"), {});
        co_return;
    }
    QPointer<ApiSettingsModel> self(this);
    m_testing = true;
    emit busyChanged();
    // Clears the last outcome so it does not stand beside a test still running.
    setConnection({}, {});
    // The wait comes first and `self` is looked at after it, so the check covers a model destroyed
    // during the store.
    if (co_await store() && self) {
        try {
            // Taken after the store, so it speaks to the URL and key just saved.
            const std::shared_ptr<OpenAIClient> client = context()->apiClient();
            // The local shared pointer keeps the client alive until the answer arrives.
            const ConnectionTestResult result = co_await client->validateConnection();
            if (self) {
                setConnection(
                    result.success ? QStringLiteral("success") : QStringLiteral("failure"),
                    result.error.value_or(QString()));
            }
        } catch (const std::exception& error) {
            if (self)
                setConnection(QStringLiteral("failure"), QString::fromUtf8(error.what()));
        }
    } else if (self) {
        setConnection(
            QStringLiteral("failure"), QStringLiteral("The settings could not be saved."));
    }
    if (!self)
        co_return;
    m_testing = false;
    emit busyChanged();
}

void ApiSettingsModel::fetchModels()
{
    if (!m_populated || m_fetching)
        return;
    runFetch();
}

// Unlike the connection test, this stores just the base URL and the key; the form's model is not
// written.
QCoro::Task<void> ApiSettingsModel::runFetch()
{
    QPointer<ApiSettingsModel> self(this);
    m_fetching = true;
    // Models listed for an earlier URL or key must not be offered while the new list is on its
    // way.
    m_fetchedModels.clear();
    emit busyChanged();
    emit fetchedModelsChanged();
    AppContext* context = this->context();
    const QString key = m_apiKey.trimmed();
    // Carries a failure past the handlers instead of returning, so that the busy flag is still
    // cleared at the end.
    bool stored = true;
    try {
        co_await context->settingsNotifier().setApiBaseUrl(m_baseUrl.trimmed());
    } catch (...) {
        stored = false;
        if (self)
            raiseNotice(QStringLiteral("Failed to fetch models: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
    }
    // storeKey reports its own failure, so no second notice is raised here.
    if (stored && self)
        stored = co_await storeKey(key);
    if (stored && self) {
        try {
            QStringList models = co_await context->apiClient()->listModels();
            if (self) {
                // Plain character order: capitals sort before small letters.
                std::sort(models.begin(), models.end());
                m_fetchedModels = models;
                emit fetchedModelsChanged();
                if (models.isEmpty()) {
                    raiseNotice(QStringLiteral("No models returned. Check your URL and API key."),
                        NoticeCenter::Tone::Warning);
                } else {
                    emit modelsFetched();
                }
            }
        } catch (const std::exception& error) {
            if (self)
                raiseNotice(
                    QStringLiteral("Failed to fetch models: ") + QString::fromUtf8(error.what()),
                    NoticeCenter::Tone::Failure);
        }
    }
    if (!self)
        co_return;
    m_fetching = false;
    emit busyChanged();
}

// True means that the save was started, not that it succeeded; the outcome follows as a notice or
// an error.
bool ApiSettingsModel::saveConfiguration(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !context())
        return false;
    runSaveConfiguration(trimmed);
    return true;
}

QCoro::Task<void> ApiSettingsModel::runSaveConfiguration(QString name)
{
    QPointer<ApiSettingsModel> self(this);
    try {
        // The form's values are passed as they stand at the call, so later typing does not reach
        // the saved configuration.
        co_await context()->apiPresetsNotifier().savePreset(
            m_apiKey.trimmed(), m_baseUrl.trimmed(), m_model.trimmed(), name);
        if (self)
            raiseNotice(QStringLiteral("Saved: ") + name, NoticeCenter::Tone::Success);
    } catch (const SecureStorageException&) {
        if (self)
            raiseNotice(QStringLiteral("Could not save \"%1\": the system's secret store "
                                       "(keyring) is missing or locked.")
                            .arg(name),
                NoticeCenter::Tone::Failure);
    } catch (...) {
        if (self)
            raiseError(std::current_exception());
    }
}

void ApiSettingsModel::applyConfiguration(const QString& id)
{
    if (context())
        runApply(id);
}

QCoro::Task<void> ApiSettingsModel::runApply(QString id)
{
    QPointer<ApiSettingsModel> self(this);
    AppContext* context = this->context();
    QString key;
    try {
        // readPresetApiKey is used because it throws when the store fails, where loadPresetApiKey
        // would answer "".
        key = co_await context->apiPresetsNotifier().readPresetApiKey(id);
    } catch (...) {
        // An unread key must not stand in the form as an empty one: leaving would store it
        // over the active key. The form stays as it was.
        logger.warning(QStringLiteral("Could not read the key of a saved configuration: ")
            + ErrorDescription::describe(std::current_exception()));
        if (self)
            self->raiseNotice(QStringLiteral("Could not load the configuration: the system's "
                                             "secret store (keyring) is missing or locked."),
                NoticeCenter::Tone::Failure);
        co_return;
    }
    if (!self)
        co_return;
    // Looked up only after the wait, since the list can change meanwhile and an earlier iterator
    // could dangle. A configuration deleted in that time leaves the form untouched.
    const auto& presets = context->apiPresetsNotifier().state();
    const auto found = std::find_if(presets.cbegin(), presets.cend(),
        [&id](const ApiPresetData& preset) { return preset.id == id; });
    if (found == presets.cend())
        co_return;
    // No wait falls between these assignments and they share one signal, so the form never mixes
    // two configurations. The chip is not part of the saved data used here and is worked out from
    // the URL.
    m_baseUrl = found->baseUrl;
    m_model = found->model;
    m_apiKey = key;
    m_selectedPresetId = matchPresetId(m_baseUrl);
    emit formChanged();
    raiseNotice(QStringLiteral("Loaded: ") + found->name, NoticeCenter::Tone::Success);
}

void ApiSettingsModel::deleteConfiguration(const QString& id)
{
    if (context())
        runDelete(id);
}

// Success raises no notice; the list is refreshed through the notifier's changed signal. An id no
// longer in the list makes deletePreset throw, which is shown as an error.
QCoro::Task<void> ApiSettingsModel::runDelete(QString id)
{
    QPointer<ApiSettingsModel> self(this);
    try {
        co_await context()->apiPresetsNotifier().deletePreset(std::move(id));
    } catch (...) {
        if (self)
            raiseError(std::current_exception());
    }
}
