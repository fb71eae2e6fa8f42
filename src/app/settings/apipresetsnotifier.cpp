/*
 * Keeps the saved API configurations in two places: their descriptions as one JSON list in the
 * settings, and their keys in the secure store under a per-preset entry name. The constructor
 * starts the load, and the public coroutines wait for it before using the list. Saving and
 * deleting touch the secure store first, then the list in memory, then the settings. Changes to
 * the list go through `setState`, which tells the listeners.
 */
#include "app/settings/apipresetsnotifier.h"

#include "app/common/asyncvalue.h"
#include "core/errors/stateerror.h"
#include "core/errors/valueerrors.h"
#include "core/platform/securestorage.h"
#include "core/utils/logger.h"
#include "domain/entities/settingkeys.h"
#include "domain/repositories/settingsrepository.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace {

const Logger logger("ApiPresetsNotifier");

QString presetsKey()
{
    return QString::fromLatin1(SettingKeys::apiPresets);
}

// All or nothing: one item that is not an object throws and rejects the whole text, so no partial
// list comes back. The text "[]" is valid and gives an empty list.
QList<ApiPresetData> decode(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonFormatException(error.errorString());
    if (!document.isArray())
        throw ValueTypeError(QStringLiteral("The saved API configurations are not a list"));
    QList<ApiPresetData> presets;
    for (const QJsonValue& item : document.array()) {
        if (!item.isObject())
            throw ValueTypeError(QStringLiteral("A saved API configuration is not an object"));
        presets.append(ApiPresetData::fromJson(item.toObject()));
    }
    return presets;
}

QString encode(const QList<ApiPresetData>& presets)
{
    QJsonArray array;
    for (const ApiPresetData& preset : presets)
        array.append(preset.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

ApiPresetsNotifier::ApiPresetsNotifier(
    SettingsRepository& repository, SecureStorage& storage, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_storage(storage)
{
    load();
}

void ApiPresetsNotifier::setState(QList<ApiPresetData> state)
{
    m_state = std::move(state);
    emit changed();
}

QCoro::Task<void> ApiPresetsNotifier::load()
{
    QPointer<ApiPresetsNotifier> self(this);
    QList<ApiPresetData> presets;
    try {
        const std::optional<QString> text = co_await m_repository.getString(presetsKey());
        // A missing or empty entry means nothing was saved yet. It has to be caught here, since
        // empty text is not valid JSON and `decode` would throw.
        if (text && !text->isEmpty())
            presets = decode(*text);
    } catch (...) {
        // The stored text stays as it is: the user may still get it back by hand, and the next
        // save replaces it anyway.
        logger.warning(QStringLiteral("Failed to read the saved API configurations: ")
            + currentExceptionMessage());
        presets.clear();
    }
    if (!self)
        co_return;
    // The list is in place before `m_loaded` is set and the signal sent, so whoever waited sees
    // the loaded presets. A failed read passes here as well, with an empty list, so waiters are
    // still released.
    setState(std::move(presets));
    m_loaded = true;
    emit loadFinished();
}

QCoro::Task<void> ApiPresetsNotifier::waitForLoad()
{
    // The signal is sent only once. Awaiting it after the load would never return, hence the flag.
    if (!m_loaded)
        co_await qCoro(this, &ApiPresetsNotifier::loadFinished);
}

QCoro::Task<void> ApiPresetsNotifier::persist(QList<ApiPresetData> presets)
{
    // Writes the complete list each time; the text is encoded before the write begins.
    co_await m_repository.setString(presetsKey(), encode(presets));
}

QCoro::Task<void> ApiPresetsNotifier::savePreset(
    QString apiKey, QString baseUrl, QString model, QString name)
{
    // Acting before the load ends would append to an empty list, which the load would then
    // replace.
    co_await waitForLoad();
    QPointer<ApiPresetsNotifier> self(this);
    const QDateTime now = QDateTime::currentDateTime();
    // Two saves within one millisecond would share an id and so a secure entry; step past any
    // id already taken.
    qint64 stamp = now.toMSecsSinceEpoch();
    // Ids are the millisecond stamp in base 36. With small numbers: 36 gives "10", and if that is
    // taken, 37 gives "11".
    auto taken = [this](const QString& candidate) {
        return std::any_of(m_state.cbegin(), m_state.cend(),
            [&candidate](const ApiPresetData& preset) { return preset.id == candidate; });
    };
    while (taken(QString::number(stamp, 36)))
        ++stamp;
    const QString id = QString::number(stamp, 36);
    const QString storageKey = ApiPresetData::storageKeyFor(id);
    // The key goes in first. If this write throws, the list is unchanged and no preset points to a
    // key that was never stored.
    co_await m_storage.write(storageKey, apiKey);
    if (!self)
        co_return;
    // Copied after the wait, so presets added or removed while the key was written are kept as
    // they now stand.
    QList<ApiPresetData> presets = m_state;
    presets.append({
        .id = id,
        .name = name,
        .baseUrl = baseUrl,
        .model = model,
        .apiKeyStorageKey = storageKey,
        .createdAt = now,
    });
    setState(presets);
    co_await persist(presets);
}

QCoro::Task<void> ApiPresetsNotifier::deletePreset(QString id)
{
    co_await waitForLoad();
    QPointer<ApiPresetsNotifier> self(this);
    const auto found = std::find_if(m_state.cbegin(), m_state.cend(),
        [&id](const ApiPresetData& preset) { return preset.id == id; });
    // An unknown id is an error here, while reading a key for one just gives an empty string.
    if (found == m_state.cend())
        throw StateError(QStringLiteral("No saved API configuration has the id %1").arg(id));
    // Copied out because `found` points into `m_state`, which may be replaced during the wait
    // below.
    const QString storageKey = found->apiKeyStorageKey;
    // If the removal throws, the preset stays listed and can be deleted again.
    co_await m_storage.remove(storageKey);
    if (!self)
        co_return;
    QList<ApiPresetData> presets = m_state;
    // Matched again by id, as the list may have changed since `found` was looked up.
    presets.removeIf([&id](const ApiPresetData& preset) { return preset.id == id; });
    setState(presets);
    co_await persist(presets);
}

// The forgiving form of `readPresetApiKey`: a failure is logged and becomes an empty string, which
// the caller cannot tell from a preset without a key. Use the other one where the error matters.
QCoro::Task<QString> ApiPresetsNotifier::loadPresetApiKey(QString id)
{
    try {
        co_return co_await readPresetApiKey(std::move(id));
    } catch (...) {
        logger.warning(QStringLiteral("Failed to read the key of a saved API configuration: ")
            + currentExceptionMessage());
    }
    co_return QString();
}

QCoro::Task<QString> ApiPresetsNotifier::readPresetApiKey(QString id)
{
    co_await waitForLoad();
    const auto found = std::find_if(m_state.cbegin(), m_state.cend(),
        [&id](const ApiPresetData& preset) { return preset.id == id; });
    if (found == m_state.cend())
        co_return QString();
    // A failing read throws through to the caller; an absent entry becomes the empty string.
    const std::optional<QString> key = co_await m_storage.read(found->apiKeyStorageKey);
    co_return key.value_or(QString());
}
