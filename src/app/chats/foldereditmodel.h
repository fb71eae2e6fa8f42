#pragma once

#include "app/chats/foldertageditmodel.h"

// The folder dialog: a new folder, or a new name for one.
class FolderEditModel : public FolderTagEditModel {
    Q_OBJECT
    Q_PROPERTY(qint64 folderId READ editedId NOTIFY openedChanged)

public:
    explicit FolderEditModel(AppContext* context, QObject* parent = nullptr);

    // Starts over: creating when `folderId` is 0, else renaming that folder, now `name`.
    Q_INVOKABLE void openFor(qint64 folderId, const QString& name);

protected:
    QCoro::Task<qint64> store(qint64 id, QString name) override;
    QString failureText(const std::exception_ptr& error) const override;
};
