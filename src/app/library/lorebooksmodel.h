#pragma once

#include "app/common/livelistmodel.h"
#include "app/common/screenmodel.h"
#include "domain/entities/lorebookentity.h"

#include <QHash>
#include <qcoro/qcorotask.h>

class QAbstractItemModel;

// The lorebook list: every lorebook as the store delivers it (roles lorebookId, name,
// description, isGlobal, scanDepth, tokenBudget, ttl, recursiveScanning, entryCount and
// entryCountText), loading and failing with the watched list, and the list's actions. Entry
// counts come from one watched count of all entries, 0 until it is in.
class LorebooksModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(QAbstractItemModel* lorebooks READ lorebooks CONSTANT)
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)

public:
    explicit LorebooksModel(AppContext* context, QObject* parent = nullptr);

    QAbstractItemModel* lorebooks();
    bool empty() const { return m_list->empty(); }
    bool importing() const { return m_importing; }

    void reload() override;

    // Deletes it with its entries (the caller has asked first).
    Q_INVOKABLE void remove(qint64 id);
    // Lets the user pick a lorebook file and imports it; the outcome is a notice.
    Q_INVOKABLE void importLorebook();

    // "1 entry", otherwise the count and "entries".
    static QString entryCountText(qint64 count);

signals:
    void emptyChanged();
    void importingChanged();

private:
    void setCounts(QHash<qint64, qint64> counts);
    QCoro::Task<void> runRemove(qint64 id);
    QCoro::Task<void> runImport();

    LiveListModel<LorebookEntity>* m_list;
    Watch<QHash<qint64, qint64>> m_countQuery;
    QHash<qint64, qint64> m_counts;
    bool m_importing = false;
};
