/*
 * Moves a set of chats to one folder, or out of their folders. openFor() sets the chats and the
 * preselected target and starts following the folders; setTarget() changes the choice, and move()
 * starts the write, whose result comes back as finished or as an error text. close() ends the
 * following of the folders.
 */
#include "app/chats/chatmovemodel.h"

#include "app/appcontext.h"
#include "core/errors/errordescription.h"
#include "domain/repositories/chatfoldersrepository.h"
#include "domain/repositories/chatrepository.h"

#include <QPointer>

ChatMoveModel::ChatMoveModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
}

QString ChatMoveModel::loadError() const
{
    return m_folders && !m_folders->hasValue() && m_folders->error()
        ? QStringLiteral("Failed to load folders: ") + m_folders->errorMessage()
        : QString();
}

QVariantList ChatMoveModel::folders() const
{
    QVariantList shown;
    if (!foldersLoaded())
        return shown;
    for (const ChatFolder& folder : m_folders->value())
        shown.append(QVariantMap { { QStringLiteral("folderId"), folder.id() },
            { QStringLiteral("name"), folder.name() } });
    return shown;
}

void ChatMoveModel::setTarget(qint64 folderId)
{
    // The choice is locked while a move runs, so the target shown stays the one being stored.
    if (m_busy || folderId == m_target)
        return;
    m_target = folderId;
    emit targetChanged();
}

void ChatMoveModel::openFor(const QVariantList& chatIds, qint64 folderId)
{
    m_chatIds.clear();
    for (const QVariant& id : chatIds)
        m_chatIds.append(id.toLongLong());
    m_target = folderId;
    // Replaces the error text left by an earlier failed move with the default one.
    setBusy(false);
    emit openedChanged();
    emit targetChanged();
    if (!context())
        return;
    m_folders = context()->chatFoldersRepository().watchAllFolders();
    connect(m_folders.get(), &LiveQueryBase::changed, this, &ChatMoveModel::foldersChanged);
    connect(m_folders.get(), &LiveQueryBase::failed, this, &ChatMoveModel::foldersChanged);
    setReady();
    // The watch was just replaced, so the folder properties must be read again even before it
    // answers.
    emit foldersChanged();
}

void ChatMoveModel::move()
{
    if (m_busy || !context() || m_chatIds.isEmpty())
        return;
    store();
}

QCoro::Task<void> ChatMoveModel::store()
{
    QPointer<ChatMoveModel> self(this);
    ChatRepository& chats = context()->chatRepository();
    // A copy, because openFor() may refill m_chatIds while the write is still running.
    const QList<qint64> ids = m_chatIds;
    // Folder 0 stands for no folder: a target of 3 is passed as 3, a target of 0 as an empty
    // optional.
    const std::optional<qint64> folder
        = m_target > 0 ? std::optional<qint64>(m_target) : std::nullopt;
    setBusy(true);
    try {
        const int moved = co_await chats.bulkMoveChatsToFolder(ids, folder);
        // The write is not tied to this model; if the model is gone by now, only the report is
        // dropped.
        if (self) {
            self->setBusy(false);
            emit self->finished(moved);
        }
    } catch (...) {
        if (self)
            self->setBusy(false,
                QStringLiteral("Failed to move: ")
                    + ErrorDescription::describe(std::current_exception()));
    }
}

// Busy state and error share one signal, so both are set before it is emitted and a listener never
// sees one without the other.
void ChatMoveModel::setBusy(bool busy, const QString& error)
{
    if (m_busy == busy && m_moveError == error)
        return;
    m_busy = busy;
    m_moveError = error;
    emit busyChanged();
}

void ChatMoveModel::close()
{
    m_folders.reset();
}
