#pragma once

#include "app/common/livelistmodel.h"
#include "app/common/screenmodel.h"
#include "domain/entities/chattag.h"

#include <qcoro/qcorotask.h>

class QAbstractItemModel;

// The tag management screen: every tag (roles tagId, name, tagColor as "#aarrggbb" or empty),
// loading and failing with the tag list, and deleting.
class TagManageModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* tags READ tags CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    explicit TagManageModel(AppContext* context, QObject* parent = nullptr);

    QAbstractItemModel* tags();
    bool empty() const { return m_list->empty(); }

    void reload() override;

    // Deletes the tag (the caller has asked first); every chat loses it.
    Q_INVOKABLE void remove(qint64 tagId);

signals:
    void emptyChanged();

private:
    QCoro::Task<void> removeTag(qint64 tagId);

    LiveListModel<ChatTag>* m_list;
};
