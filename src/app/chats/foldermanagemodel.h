#pragma once

#include "app/common/livelistmodel.h"
#include "app/common/screenmodel.h"
#include "domain/entities/chatfolder.h"

#include <QMap>
#include <qcoro/qcorotask.h>

#include <optional>

class QAbstractItemModel;

// The folder management screen: every folder (roles folderId, name, chatCount, countText) with
// the number of chats filed in it, loading and failing with the folder list, and deleting.
class FolderManageModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* folders READ folders CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    explicit FolderManageModel(AppContext* context, QObject* parent = nullptr);

    QAbstractItemModel* folders();
    bool empty() const { return m_list->empty(); }

    void reload() override;

    // Deletes the folder (the caller has asked first); its chats become unfiled.
    Q_INVOKABLE void remove(qint64 folderId);

    // "1 chat", otherwise "<n> chats".
    static QString countText(qint64 count);

signals:
    void emptyChanged();

private:
    qint64 chatCountOf(qint64 folderId) const;
    QCoro::Task<void> removeFolder(qint64 folderId);

    LiveListModel<ChatFolder>* m_list;
    Watch<QMap<std::optional<qint64>, qint64>> m_counts;
};
