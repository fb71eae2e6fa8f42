#pragma once

#include "searchindex.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>

class AppDatabase;

// The search index of the running app, on a worker of its own so that neither the UI thread
// nor the database worker waits for it: searches and index updates run there one at a time, in
// the order they were asked for, so a search asked for after a write sees that write once its
// sync has run. The index follows the database's committed writes (tablesChanged) and a large
// catch-up (a first build of a big library, a rebuild after damage) is done in slices, so
// searches still get a turn; they read the library itself until the index is whole. What the
// index reports of itself (damage, lost texts, a read-only file) is logged.
class SearchService : public QObject {
    Q_OBJECT

public:
    explicit SearchService(AppDatabase& database, QObject* parent = nullptr);
    ~SearchService() override;

    // The instance of the running app (null in tools and tests that build none).
    static SearchService* instance();
    static void setInstance(SearchService* service);

    // Brings the index up to date in the background; calls while one is waiting fold into it.
    void scheduleSync();
    // The matches, grouped by chat (SearchIndex::search), from the library itself while the
    // index cannot give them.
    QCoro::Task<QList<SearchHit>> search(QString query);

signals:
    // The index has caught up with the database: shown results may be stale.
    void indexUpdated();

private:
    void onTablesChanged(const QSet<QString>& tables);
    void runSync(bool recheckRecent);

    std::shared_ptr<SearchIndex> m_index;
    // Set while a sync waits to start; it is cleared as it starts, so a write after that point
    // asks for one more.
    std::shared_ptr<std::atomic<bool>> m_syncWaiting;
    QThreadPool m_worker;
};
