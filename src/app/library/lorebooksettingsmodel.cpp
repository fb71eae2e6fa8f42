/*
 * Holds the lorebook settings form, loads an existing lorebook into it and stores the result.
 * begin() resets the fields through fill() and, for a positive id, starts load(), which calls
 * fill() again with the stored values. The setters change plain members, and store() merges those
 * into m_lorebook, whose id decides between updating and creating. Both coroutines can resume
 * after the model is gone, and load() also after a newer begin(), so they check for that before
 * touching it.
 */
#include "app/library/lorebooksettingsmodel.h"

#include "app/appcontext.h"
#include "core/errors/errordescription.h"
#include "domain/repositories/lorebookrepository.h"

#include <QDateTime>
#include <QPointer>

#include <cmath>

LorebookSettingsModel::LorebookSettingsModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    // The members already hold their defaults, so the form can be used as a new lorebook even
    // before begin() is called.
    setReady();
}

void LorebookSettingsModel::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit formChanged();
}

void LorebookSettingsModel::setDescription(const QString& description)
{
    if (description == m_description)
        return;
    m_description = description;
    emit formChanged();
}

void LorebookSettingsModel::setIsGlobal(bool isGlobal)
{
    if (isGlobal == m_isGlobal)
        return;
    m_isGlobal = isGlobal;
    emit formChanged();
}

// The comparison is on the raw value: moving from 2.0 to 2.4 emits formChanged although both are
// stored as 2.
void LorebookSettingsModel::setScanDepth(double value)
{
    if (value == m_scanDepth)
        return;
    m_scanDepth = value;
    emit formChanged();
}

void LorebookSettingsModel::setTokenBudget(double value)
{
    if (value == m_tokenBudget)
        return;
    m_tokenBudget = value;
    emit formChanged();
}

void LorebookSettingsModel::setTtl(double value)
{
    if (value == m_ttl)
        return;
    m_ttl = value;
    emit formChanged();
}

void LorebookSettingsModel::setRecursiveScanning(bool value)
{
    if (value == m_recursiveScanning)
        return;
    m_recursiveScanning = value;
    emit formChanged();
}

// All fields are assigned before the one formChanged, so listeners never read a mix of two
// lorebooks. m_lorebook is replaced too, which also switches lorebookId and editing.
void LorebookSettingsModel::fill(const LorebookEntity& lorebook)
{
    m_lorebook = lorebook;
    m_name = lorebook.name();
    m_description = lorebook.description();
    m_isGlobal = lorebook.isGlobal();
    m_scanDepth = double(lorebook.scanDepth());
    m_tokenBudget = double(lorebook.tokenBudget());
    m_ttl = double(lorebook.ttl());
    m_recursiveScanning = lorebook.recursiveScanning();
    emit formChanged();
}

// The defaults go in before any loading starts, so values from a previously edited lorebook do not
// show while the new one is fetched.
void LorebookSettingsModel::begin(qint64 lorebookId)
{
    // The number taken here identifies this start of the form. After begin(5) and then begin(7) on
    // a fresh model, the load for 5 carries round 1 while m_round is 2, so its result is dropped.
    const quint64 round = ++m_round;
    setSaving(false);
    fill(LorebookEntity({ .scanDepth = qint64(defaultScanDepth),
        .tokenBudget = qint64(defaultTokenBudget),
        .ttl = qint64(defaultTtl) }));
    if (lorebookId > 0 && context()) {
        setLoading();
        load(lorebookId, round);
    } else {
        setReady();
    }
}

// Has two ways to fail, an empty result and an exception; both leave their text in `failure` and
// share the ending below the try block.
QCoro::Task<void> LorebookSettingsModel::load(qint64 id, quint64 round)
{
    QPointer<LorebookSettingsModel> self(this);
    QString failure;
    try {
        const std::optional<LorebookEntity> lorebook
            = co_await context()->lorebookRepository().getLorebookById(id);
        // The pointer is tested first because reading m_round through a destroyed model would be
        // invalid. Past this check, using members directly is fine, as nothing suspends again.
        if (!self || self->m_round != round)
            co_return;
        if (lorebook) {
            fill(*lorebook);
            setReady();
            co_return;
        }
        failure = QStringLiteral("Lorebook not found");
    } catch (...) {
        failure = ErrorDescription::describe(std::current_exception());
    }
    // Repeated here because an exception skips the check inside the try block; an outdated load
    // must not raise a notice or close a form that was started again.
    if (!self || self->m_round != round)
        co_return;
    setReady();
    raiseNotice(QStringLiteral("Failed to load lorebook: ") + failure, NoticeCenter::Tone::Failure);
    emit finished();
}

QString LorebookSettingsModel::validateName(const QString& name) const
{
    return name.trimmed().isEmpty() ? QStringLiteral("Name is required") : QString();
}

// Refuses while a save is running or a lorebook is loading, so the defaults shown during loading
// cannot be stored.
void LorebookSettingsModel::save()
{
    if (m_saving || status() != Status::Ready || !validateName(m_name).isEmpty() || !context())
        return;
    store();
}

void LorebookSettingsModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

// std::lround rounds halves away from zero, so a slider at 2.5 is stored as 3 and one at 2499.6 as
// 2500.
QCoro::Task<void> LorebookSettingsModel::store()
{
    QPointer<LorebookSettingsModel> self(this);
    LorebookRepository& lorebooks = context()->lorebookRepository();
    // Read once, so a new lorebook gets identical creation and update times.
    const QDateTime now = QDateTime::currentDateTime();
    // Kept from the stored lorebook: its id, character and creation time.
    LorebookEntity lorebook = m_lorebook.withName(m_name.trimmed())
                                  .withDescription(m_description.trimmed())
                                  .withIsGlobal(m_isGlobal)
                                  .withScanDepth(qint64(std::lround(m_scanDepth)))
                                  .withTokenBudget(qint64(std::lround(m_tokenBudget)))
                                  .withTtl(qint64(std::lround(m_ttl)))
                                  .withRecursiveScanning(m_recursiveScanning)
                                  .withUpdatedAt(now);
    // Read before the entity is moved into the repository call.
    const bool editing = lorebook.id() > 0;
    if (!editing)
        lorebook = lorebook.withCharacterId(std::nullopt).withCreatedAt(now);
    // Set before the first co_await, so a second save() finds m_saving true and returns.
    setSaving(true);
    try {
        if (editing)
            co_await lorebooks.updateLorebook(std::move(lorebook));
        else
            co_await lorebooks.createLorebook(std::move(lorebook));
        if (self) {
            self->setSaving(false);
            emit self->finished();
        }
    } catch (...) {
        if (self) {
            self->raiseNotice(QStringLiteral("Failed to save lorebook: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
            // The typed values were not touched by storing, so the save can be tried again from
            // here.
            self->setSaving(false);
        }
    }
}
