/*
 * Holds the form for one lorebook entry, new or stored, and writes it to the repository. It starts
 * as a ready form with defaults; once both ids are set, watchEntry() watches the lorebook's
 * entries and onEntries() fills the form a single time. Keys and numbers are kept as typed text
 * beside m_form, and only save() turns them into values. It passes the finished entity to store(),
 * which creates or updates and then emits finished or raises a notice.
 */
#include "app/library/lorebookentryeditmodel.h"

#include "app/appcontext.h"
#include "core/errors/errordescription.h"
#include "core/utils/errorinfo.h"
#include "domain/repositories/lorebookrepository.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

// The two numbers are also set as text, because the fields show the text and save() parses it.
LorebookEntryEditModel::LorebookEntryEditModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_form(LorebookEntryEntity({ .isEnabled = true,
          .insertionOrder = defaultInsertionOrder,
          .priority = defaultPriority,
          .position = QStringLiteral("after_char") }))
    , m_insertionOrder(QString::number(defaultInsertionOrder))
    , m_priority(QString::number(defaultPriority))
{
    // A new entry has nothing to load.
    setReady();
}

void LorebookEntryEditModel::setLorebookId(qint64 id)
{
    if (id == m_lorebookId)
        return;
    m_lorebookId = id;
    emit idsChanged();
    watchEntry();
}

void LorebookEntryEditModel::setEntryId(qint64 id)
{
    // Negative ids become 0, which stands for a new entry.
    id = id > 0 ? id : 0;
    if (id == m_entryId)
        return;
    m_entryId = id;
    emit idsChanged();
    watchEntry();
}

void LorebookEntryEditModel::watchEntry()
{
    // Both ids are needed; they may arrive in either order.
    if (m_entryId <= 0 || m_lorebookId <= 0 || !context() || m_filled)
        return;
    // Leaving the ready state also blocks save(), so an entry cannot be overwritten by the
    // defaults before it has loaded.
    setLoading();
    m_entries = context()->lorebookRepository().watchEntriesForLorebook(m_lorebookId);
    // The handler keeps the pointer of the watch it belongs to, so it reads the error from the
    // watch that failed even if m_entries has since been replaced.
    LiveQuery<QList<LorebookEntryEntity>>* entries = m_entries.get();
    connect(entries, &LiveQueryBase::changed, this, &LorebookEntryEditModel::onEntries);
    connect(entries, &LiveQueryBase::failed, this,
        [this, entries](const QString& text) { setFailed(entries->error(), text); });
}

// Looks for the entry by id in the lorebook's list. When it is not there m_filled stays false, so
// a later change that brings the entry still fills the form.
void LorebookEntryEditModel::onEntries()
{
    if (m_filled)
        return;
    for (const LorebookEntryEntity& entry : m_entries->value()) {
        if (entry.id() != m_entryId)
            continue;
        // Filled once: later changes of the stored entry do not overwrite what is typed.
        m_filled = true;
        m_form = entry;
        // Joined with a comma and a blank, the form splitKeys() takes apart again on saving.
        m_keys = entry.keys().join(QStringLiteral(", "));
        m_secondaryKeys = entry.secondaryKeys().join(QStringLiteral(", "));
        m_insertionOrder = QString::number(entry.insertionOrder());
        m_priority = QString::number(entry.priority());
        emit formChanged();
        setReady();
        return;
    }
    // A link to an entry that is gone (or never was in this lorebook): an empty form would save
    // nothing anyone asked for.
    setFailed(
        ErrorInfo { ErrorIcon::ErrorOutline, QStringLiteral("Entry not found"),
            QStringLiteral("This lorebook has no such entry. It may have been deleted."), false },
        QStringLiteral("no entry %1 in lorebook %2").arg(m_entryId).arg(m_lorebookId));
}

// The setters below pass a copy of m_form with one value changed. An equal copy is dropped, so
// writing back the same value sends no signal.
void LorebookEntryEditModel::change(const LorebookEntryEntity& form)
{
    if (form == m_form)
        return;
    m_form = form;
    emit formChanged();
}

void LorebookEntryEditModel::setName(const QString& value)
{
    change(m_form.withName(value));
}

void LorebookEntryEditModel::setContent(const QString& value)
{
    change(m_form.withContent(value));
}

void LorebookEntryEditModel::setPosition(const QString& value)
{
    change(m_form.withPosition(value));
}

void LorebookEntryEditModel::setEnabled(bool value)
{
    change(m_form.withIsEnabled(value));
}

void LorebookEntryEditModel::setCaseSensitive(bool value)
{
    change(m_form.withCaseSensitive(value));
}

void LorebookEntryEditModel::setSelective(bool value)
{
    change(m_form.withSelective(value));
}

void LorebookEntryEditModel::setConstant(bool value)
{
    change(m_form.withConstant(value));
}

// The text is stored exactly as typed. Splitting it here would swallow a comma the user has just
// typed before the next key.
void LorebookEntryEditModel::setKeys(const QString& value)
{
    if (value == m_keys)
        return;
    m_keys = value;
    emit formChanged();
}

void LorebookEntryEditModel::setSecondaryKeys(const QString& value)
{
    if (value == m_secondaryKeys)
        return;
    m_secondaryKeys = value;
    emit formChanged();
}

void LorebookEntryEditModel::setInsertionOrder(const QString& value)
{
    if (value == m_insertionOrder)
        return;
    m_insertionOrder = value;
    emit formChanged();
}

void LorebookEntryEditModel::setPriority(const QString& value)
{
    if (value == m_priority)
        return;
    m_priority = value;
    emit formChanged();
}

// An empty result means valid; save() tests for that, as it does with validateContent().
QString LorebookEntryEditModel::validateKeys(const QString& keys) const
{
    return keys.trimmed().isEmpty() ? QStringLiteral("At least one key is required") : QString();
}

QString LorebookEntryEditModel::validateContent(const QString& content) const
{
    return content.trimmed().isEmpty() ? QStringLiteral("Content is required") : QString();
}

// "elf, , Dwarf ," gives "elf" and "Dwarf". Case, order and duplicates are kept.
QStringList LorebookEntryEditModel::splitKeys(const QString& text)
{
    QStringList keys;
    for (const QString& piece : text.split(QLatin1Char(','))) {
        const QString key = piece.trimmed();
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

// " 12 " gives 12 and "010" gives 10, as the base is fixed. Empty text, "1.5" or a number too
// large for 64 bits gives the fallback.
qint64 LorebookEntryEditModel::parseNumber(const QString& text, qint64 fallback)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    return ok ? value : fallback;
}

// Returns silently while a save runs, while the entry is loading or failed, without a lorebook, or
// when a required field is blank.
void LorebookEntryEditModel::save()
{
    if (m_saving || status() != Status::Ready || m_lorebookId <= 0 || !context()
        || !validateKeys(m_keys).isEmpty() || !validateContent(m_form.content()).isEmpty())
        return;
    // Trimming and parsing go into a new entity. m_form and the typed texts stay as they are, so
    // the form does not change under the user if the save fails.
    LorebookEntryEntity entry
        = m_form.withLorebookId(m_lorebookId)
              .withName(m_form.name().trimmed())
              .withContent(m_form.content().trimmed())
              .withKeys(splitKeys(m_keys))
              .withSecondaryKeys(splitKeys(m_secondaryKeys))
              .withInsertionOrder(parseNumber(m_insertionOrder, defaultInsertionOrder))
              .withPriority(parseNumber(m_priority, defaultPriority));
    store(std::move(entry));
}

void LorebookEntryEditModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

// `entry` is a by-value parameter, so it lives in the coroutine across the awaits. The model may
// not, hence the checks of `self` after them.
QCoro::Task<void> LorebookEntryEditModel::store(LorebookEntryEntity entry)
{
    QPointer<LorebookEntryEditModel> self(this);
    LorebookRepository& lorebooks = context()->lorebookRepository();
    // Copied up front, because m_entryId may change, or the model be gone, by the time the awaited
    // list arrives.
    const qint64 entryId = m_entryId;
    // Set before the first await, so a second save() is turned away from here on.
    setSaving(true);
    try {
        if (entryId > 0) {
            // The stored entry's id, lorebook and creation time are kept.
            const QList<LorebookEntryEntity> stored
                = co_await lorebooks.getEntriesForLorebook(entry.lorebookId());
            const auto found = std::find_if(stored.cbegin(), stored.cend(),
                [entryId](const LorebookEntryEntity& e) { return e.id() == entryId; });
            // The throw lands in the catch below, so an entry deleted in the meantime is reported
            // like any other failed save and is not created anew.
            if (found == stored.cend())
                throw std::runtime_error("the entry no longer exists");
            LorebookEntryEntity updated = entry.withId(found->id())
                                              .withLorebookId(found->lorebookId())
                                              .withCreatedAt(found->createdAt());
            co_await lorebooks.updateEntry(std::move(updated));
        } else {
            // Id 0 marks an entry not stored yet; the creation time is set only on this path.
            LorebookEntryEntity created
                = entry.withId(0).withCreatedAt(QDateTime::currentDateTime());
            co_await lorebooks.createEntry(std::move(created));
        }
        if (self) {
            self->setSaving(false);
            emit self->finished();
        }
    } catch (...) {
        // finished is not emitted on failure. Clearing the saving flag lets the user try again.
        if (self) {
            self->raiseNotice(QStringLiteral("Failed to save entry: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
            self->setSaving(false);
        }
    }
}
