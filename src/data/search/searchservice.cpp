#include "searchservice.h"

#include "core/utils/logger.h"
#include "data/database/appdatabase.h"

#include <QPointer>
#include <QPromise>
#include <qcoro/qcorofuture.h>

namespace {

const Logger logger("Search");

SearchService* currentInstance = nullptr;

// Messages read per slice of a sync: a slice takes a fraction of a second, so a search waits
// at most that long behind a first build of a large library.
constexpr int sliceRows = 20000;

void logNotices(SearchIndex& index)
{
    for (const QString& notice : index.takeNotices())
        logger.warning(notice);
}

} // namespace

SearchService::SearchService(AppDatabase& database, QObject* parent)
    : QObject(parent)
    , m_index(std::make_shared<SearchIndex>(
          database.path(), SearchIndex::indexPathFor(database.path())))
    , m_syncWaiting(std::make_shared<std::atomic<bool>>(false))
{
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
    connect(&database, &AppDatabase::tablesChanged, this, &SearchService::onTablesChanged);
    // The index may be missing or behind the database since the last run.
    scheduleSync();
}

SearchService::~SearchService()
{
    if (currentInstance == this)
        currentInstance = nullptr;
    // Not cleared: every search handed over is owed its answer, and each job is short.
    m_worker.waitForDone();
}

SearchService* SearchService::instance()
{
    return currentInstance;
}

void SearchService::setInstance(SearchService* service)
{
    currentInstance = service;
}

void SearchService::onTablesChanged(const QSet<QString>& tables)
{
    if (tables.contains(QStringLiteral("messages"))
        || tables.contains(QStringLiteral("message_alternatives"))
        || tables.contains(QStringLiteral("chats")))
        scheduleSync();
}

void SearchService::scheduleSync()
{
    if (m_syncWaiting->exchange(true))
        return;
    runSync(true);
}

void SearchService::runSync(bool recheckRecent)
{
    QPointer<SearchService> self(this);
    m_worker.start([self, index = m_index, waiting = m_syncWaiting, recheckRecent] {
        if (recheckRecent)
            waiting->store(false);
        bool more = false;
        try {
            more = index->sync(sliceRows, recheckRecent);
        } catch (const std::exception& error) {
            logger.warning(QStringLiteral("Updating the search index failed: %1")
                               .arg(QString::fromUtf8(error.what())));
        }
        logNotices(*index);
        QMetaObject::invokeMethod(
            self,
            [self, more] {
                if (!self)
                    return;
                if (more)
                    self->runSync(false);
                else
                    emit self->indexUpdated();
            },
            Qt::QueuedConnection);
    });
}

QCoro::Task<QList<SearchHit>> SearchService::search(QString query)
{
    auto promise = std::make_shared<QPromise<QList<SearchHit>>>();
    QFuture<QList<SearchHit>> future = promise->future();
    promise->start();
    QPointer<SearchService> self(this);
    m_worker.start([self, promise, index = m_index, query] {
        QList<SearchHit> hits;
        const bool wasWhole = index->isWhole();
        try {
            hits = index->search(query);
        } catch (const std::exception& error) {
            logger.warning(
                QStringLiteral("Searching failed: %1").arg(QString::fromUtf8(error.what())));
        }
        logNotices(*index);
        // Damage found by this search: the index is filled again now, not at the next write.
        // (An index that was filling already has its syncs on the way.)
        if (wasWhole && index->needsSync()) {
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self)
                        self->scheduleSync();
                },
                Qt::QueuedConnection);
        }
        promise->addResult(std::move(hits));
        promise->finish();
    });
    co_return co_await future;
}
