/*
 * Supplies the folder side of FolderTagEditModel: it creates or renames a folder and words the
 * error for a name already taken.
 */
#include "app/chats/foldereditmodel.h"

#include "app/appcontext.h"
#include "core/errors/duplicatefoldernameexception.h"
#include "domain/repositories/chatfoldersrepository.h"

FolderEditModel::FolderEditModel(AppContext* context, QObject* parent)
    : FolderTagEditModel(context, folderNameMax, parent)
{
}

void FolderEditModel::openFor(qint64 folderId, const QString& name)
{
    begin(folderId, name);
}

QCoro::Task<qint64> FolderEditModel::store(qint64 id, QString name)
{
    ChatFoldersRepository& folders = context()->chatFoldersRepository();
    // An id of 0 or less creates a folder and returns what createFolder() gives; a rename returns
    // -1.
    if (id <= 0)
        co_return co_await folders.createFolder(std::move(name));
    co_await folders.renameFolder(id, std::move(name));
    co_return -1;
}

QString FolderEditModel::failureText(const std::exception_ptr& error) const
{
    try {
        // Rethrowing is how the type behind an exception_ptr is found; other types go to the base
        // class.
        std::rethrow_exception(error);
    } catch (const DuplicateFolderNameException&) {
        return QStringLiteral("A folder with this name already exists");
    } catch (...) {
        return FolderTagEditModel::failureText(error);
    }
}
