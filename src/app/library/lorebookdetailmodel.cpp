/*
 * Presents one lorebook from two watches: the list of all lorebooks, from which the one with the
 * current id is picked, and that lorebook's entries, which feed the rows. Neither is started until
 * setLorebookId gets a positive id, and a context is needed for it. Deleting an entry leaves the
 * rows alone; they follow the watched entries.
 */
#include "app/library/lorebookdetailmodel.h"

#include "app/appcontext.h"
#include "app/library/lorebooksmodel.h"
#include "core/errors/errordescription.h"
#include "domain/repositories/lorebookrepository.h"

#include <QPointer>

LorebookDetailModel::LorebookDetailModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_entries(new LiveListModel<LorebookEntryEntity>(
          {
              { "entryId", [](const LorebookEntryEntity& e) { return QVariant(e.id()); } },
              { "title",
                  [](const LorebookEntryEntity& e) {
                      return QVariant(titleFor(e.name(), e.keys()));
                  } },
              { "isEnabled", [](const LorebookEntryEntity& e) { return QVariant(e.isEnabled()); } },
              { "keys",
                  [](const LorebookEntryEntity& e) {
                      return QVariant(e.keys().mid(0, shownKeys));
                  } },
              { "content", [](const LorebookEntryEntity& e) { return QVariant(e.content()); } },
          },
          [](const LorebookEntryEntity& e) { return e.id(); }, this))
{
    followList(m_entries);
    connect(m_entries, &LiveListModelBase::emptyChanged, this, &LorebookDetailModel::emptyChanged);
    connect(
        m_entries, &LiveListModelBase::countChanged, this, &LorebookDetailModel::entryCountChanged);
}

void LorebookDetailModel::setLorebookId(qint64 id)
{
    // Setting the same id again keeps the running watches instead of starting them over.
    if (id == m_lorebookId || id <= 0 || !context())
        return;
    m_lorebookId = id;
    emit lorebookIdChanged();
    LorebookRepository& lorebooks = context()->lorebookRepository();
    m_lorebooks = lorebooks.watchAllLorebooks();
    connect(m_lorebooks.get(), &LiveQueryBase::changed, this, &LorebookDetailModel::onLorebooks);
    m_entries->watch(lorebooks.watchEntriesForLorebook(id));
}

// The watch covers all lorebooks, so a change to another one also lands here; the comparison keeps
// that from being announced. When the id is not in the list, `found` stays empty and known() turns
// false.
void LorebookDetailModel::onLorebooks()
{
    std::optional<LorebookEntity> found;
    for (const LorebookEntity& lorebook : m_lorebooks->value()) {
        if (lorebook.id() == m_lorebookId) {
            found = lorebook;
            break;
        }
    }
    if (found == m_lorebook)
        return;
    m_lorebook = std::move(found);
    emit lorebookChanged();
}

void LorebookDetailModel::reload()
{
    m_entries->reload();
}

QString LorebookDetailModel::entryCountText() const
{
    return LorebooksModel::entryCountText(m_entries->rowCount());
}

QAbstractItemModel* LorebookDetailModel::entries()
{
    return m_entries;
}

QString LorebookDetailModel::titleFor(const QString& name, const QStringList& keys)
{
    // Only an empty name is passed over: "" with the keys "dragon" and "wyrm" gives "dragon",
    // while a name of blanks is kept.
    if (!name.isEmpty())
        return name;
    if (!keys.isEmpty())
        return keys.first();
    return QStringLiteral("Untitled");
}

void LorebookDetailModel::deleteEntry(qint64 id)
{
    if (context())
        runDelete(id);
}

QCoro::Task<void> LorebookDetailModel::runDelete(qint64 id)
{
    // The model may be gone when the deletion ends, so a failure is reported only if `self` still
    // points to it. Success raises no notice.
    QPointer<LorebookDetailModel> self(this);
    try {
        co_await context()->lorebookRepository().deleteEntry(id);
    } catch (...) {
        if (self)
            self->raiseNotice(QStringLiteral("Failed to delete entry: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
    }
}
