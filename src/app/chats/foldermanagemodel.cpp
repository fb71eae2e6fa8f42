/*
 * Joins two live queries into one list: the folders, and the number of chats in each. The rows
 * hold only folders; the count roles look their number up in m_counts whenever they are read, so
 * new counts need a change signal but no new rows. Deleting runs as a coroutine that reports by
 * notice and leaves the list alone, as its rows come from the folder query.
 */
#include "app/chats/foldermanagemodel.h"

#include "app/appcontext.h"
#include "core/errors/errordescription.h"
#include "domain/repositories/chatfoldersrepository.h"

#include <QPointer>

namespace {

// The roles read from the counts: chatCount and countText, declared third and fourth.
constexpr int chatCountRole = LiveListModel<ChatFolder>::firstRole + 2;
// Both offsets follow the role table in the constructor: folderId is +0, name +1, chatCount +2,
// countText +3. A role inserted or moved there must be matched here, or new counts would be
// announced for the wrong roles.
constexpr int countTextRole = LiveListModel<ChatFolder>::firstRole + 3;

} // namespace

FolderManageModel::FolderManageModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_list(new LiveListModel<ChatFolder>(
          {
              { "folderId", [](const ChatFolder& f) { return QVariant(f.id()); } },
              { "name", [](const ChatFolder& f) { return QVariant(f.name()); } },
              { "chatCount",
                  [this](const ChatFolder& f) { return QVariant(chatCountOf(f.id())); } },
              { "countText",
                  [this](
                      const ChatFolder& f) { return QVariant(countText(chatCountOf(f.id()))); } },
          },
          [](const ChatFolder& f) { return f.id(); }, this))
{
    followList(m_list);
    connect(m_list, &LiveListModelBase::emptyChanged, this, &FolderManageModel::emptyChanged);
    // Without a context neither query starts, and m_counts stays null for reload() and
    // chatCountOf() to test.
    if (!context)
        return;
    m_list->watch(context->chatFoldersRepository().watchAllFolders());
    // The counts arrive on their own; until then (or if they fail) every folder shows 0. A new
    // count changes the count roles of the rows in place.
    m_counts = context->chatFoldersRepository().watchChatCountsByFolder();
    connect(m_counts.get(), &LiveQueryBase::changed, this, [this] {
        // With no rows the last index would be index(-1), which is invalid and no range for
        // dataChanged.
        if (m_list->rowCount() == 0)
            return;
        emit m_list->dataChanged(m_list->index(0), m_list->index(m_list->rowCount() - 1),
            { chatCountRole, countTextRole });
    });
}

QAbstractItemModel* FolderManageModel::folders()
{
    return m_list;
}

void FolderManageModel::reload()
{
    m_list->reload();
    if (m_counts)
        m_counts->refresh();
}

qint64 FolderManageModel::chatCountOf(qint64 folderId) const
{
    // The id converts to a filled optional key. With counts { 5: 3 }, folder 5 gives 3 and folder
    // 6, absent from the map, gives 0.
    return m_counts && m_counts->hasValue() ? m_counts->value().value(folderId, 0) : 0;
}

QString FolderManageModel::countText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 chat") : QStringLiteral("%1 chats").arg(count);
}

void FolderManageModel::remove(qint64 folderId)
{
    // removeFolder() uses context() unchecked, so the test has to happen here.
    if (context())
        removeFolder(folderId);
}

QCoro::Task<void> FolderManageModel::removeFolder(qint64 folderId)
{
    // Guards the notices below: the screen may be closed and this model destroyed before the
    // delete finishes.
    QPointer<FolderManageModel> self(this);
    ChatFoldersRepository& folders = context()->chatFoldersRepository();
    try {
        co_await folders.deleteFolder(folderId);
        if (self)
            self->raiseNotice(QStringLiteral("Folder deleted"), NoticeCenter::Tone::Success);
    } catch (...) {
        if (self)
            self->raiseNotice(QStringLiteral("Failed to delete folder: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
    }
}
