/*
 * Feeds a list of tags from one live query and deletes tags on request. The list's loading and
 * failure state and its emptiness are passed on through this model. remove() starts a coroutine
 * that reports by notice and does not edit the list, whose rows come from the query.
 */
#include "app/chats/tagmanagemodel.h"

#include "app/appcontext.h"
#include "app/chats/chattagvalues.h"
#include "core/errors/errordescription.h"
#include "domain/repositories/chattagsrepository.h"

#include <QPointer>

TagManageModel::TagManageModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_list(new LiveListModel<ChatTag>(
          {
              { "tagId", [](const ChatTag& t) { return QVariant(t.id()); } },
              { "name", [](const ChatTag& t) { return QVariant(t.name()); } },
              { "tagColor",
                  [](const ChatTag& t) { return QVariant(ChatTagValues::colorText(t.color())); } },
          },
          [](const ChatTag& t) { return t.id(); }, this))
{
    followList(m_list);
    connect(m_list, &LiveListModelBase::emptyChanged, this, &TagManageModel::emptyChanged);
    // Without a context the list gets no query and remove() does nothing.
    if (context)
        m_list->watch(context->chatTagsRepository().watchAllTags());
}

QAbstractItemModel* TagManageModel::tags()
{
    return m_list;
}

void TagManageModel::reload()
{
    m_list->reload();
}

void TagManageModel::remove(qint64 tagId)
{
    if (context())
        removeTag(tagId);
}

QCoro::Task<void> TagManageModel::removeTag(qint64 tagId)
{
    // Turns null if this model is destroyed during the delete; the outcome then goes unreported
    // instead of touching a dead object.
    QPointer<TagManageModel> self(this);
    ChatTagsRepository& tags = context()->chatTagsRepository();
    try {
        co_await tags.deleteTag(tagId);
        if (self)
            self->raiseNotice(QStringLiteral("Tag deleted"), NoticeCenter::Tone::Success);
    } catch (...) {
        if (self)
            self->raiseNotice(QStringLiteral("Failed to delete tag: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
    }
}
