/*
 * Joins two independent watches into one list: the lorebooks fill the rows, while entry counts
 * arrive separately in m_counts, which two of the row getters look up by lorebook id. Whichever
 * arrives first, a row reads the counts held at that moment, and setCounts() tells views to read
 * them again. Deleting and importing run as coroutines that write through the context's services
 * and never touch the rows themselves. Each holds a QPointer to the model, since the model may be
 * gone when the awaited work returns.
 */
#include "app/library/lorebooksmodel.h"

#include "app/appcontext.h"
#include "core/errors/errordescription.h"
#include "core/errors/lorebookimportexception.h"
#include "data/parsers/lorebookimportservice.h"
#include "domain/repositories/lorebookrepository.h"

#include <QPointer>

namespace {

// Positions of the two count roles in the role list the constructor passes, counted from 0:
// lorebookId is 0, recursiveScanning 7, entryCount 8. Adding, removing or moving a role before
// them means changing these numbers too, or setCounts() announces the wrong roles.
enum Column { EntryCountColumn = 8, EntryCountTextColumn = 9 };

} // namespace

LorebooksModel::LorebooksModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_list(new LiveListModel<LorebookEntity>(
          {
              { "lorebookId", [](const LorebookEntity& l) { return QVariant(l.id()); } },
              { "name", [](const LorebookEntity& l) { return QVariant(l.name()); } },
              { "description", [](const LorebookEntity& l) { return QVariant(l.description()); } },
              { "isGlobal", [](const LorebookEntity& l) { return QVariant(l.isGlobal()); } },
              { "scanDepth", [](const LorebookEntity& l) { return QVariant(l.scanDepth()); } },
              { "tokenBudget", [](const LorebookEntity& l) { return QVariant(l.tokenBudget()); } },
              { "ttl", [](const LorebookEntity& l) { return QVariant(l.ttl()); } },
              { "recursiveScanning",
                  [](const LorebookEntity& l) { return QVariant(l.recursiveScanning()); } },
              { "entryCount",
                  [this](const LorebookEntity& l) { return QVariant(m_counts.value(l.id())); } },
              { "entryCountText",
                  [this](const LorebookEntity& l) {
                      // A lorebook missing from the hash gets the default value 0, so it reads "0
                      // entries".
                      return QVariant(entryCountText(m_counts.value(l.id())));
                  } },
          },
          [](const LorebookEntity& l) { return l.id(); }, this))
{
    followList(m_list);
    connect(m_list, &LiveListModelBase::emptyChanged, this, &LorebooksModel::emptyChanged);
    // Without a context nothing is watched and m_countQuery stays empty, which is why reload()
    // tests it.
    if (!context)
        return;
    LorebookRepository& lorebooks = context->lorebookRepository();
    m_list->watch(lorebooks.watchAllLorebooks());
    m_countQuery = lorebooks.watchEntryCounts();
    LiveQuery<QHash<qint64, qint64>>* counts = m_countQuery.get();
    // A failed count leaves the last counts shown; the list itself reports its own failures.
    connect(counts, &LiveQueryBase::changed, this, [this, counts] { setCounts(counts->value()); });
}

QAbstractItemModel* LorebooksModel::lorebooks()
{
    return m_list;
}

void LorebooksModel::reload()
{
    m_list->reload();
    if (m_countQuery)
        m_countQuery->refresh();
}

// The counts are stored before the rows are looked at, so counts that come in ahead of the
// lorebooks are still there when the rows appear.
void LorebooksModel::setCounts(QHash<qint64, qint64> counts)
{
    m_counts = std::move(counts);
    const int rows = m_list->rowCount();
    // With no rows the range below would end at index -1.
    if (rows == 0)
        return;
    const int first = LiveListModel<LorebookEntity>::firstRole;
    // Only the two count roles are named, so the other roles of the rows need not be read again.
    emit m_list->dataChanged(m_list->index(0), m_list->index(rows - 1),
        { first + EntryCountColumn, first + EntryCountTextColumn });
}

QString LorebooksModel::entryCountText(qint64 count)
{
    return QString::number(count)
        + (count == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
}

void LorebooksModel::remove(qint64 id)
{
    if (context())
        runRemove(id);
}

QCoro::Task<void> LorebooksModel::runRemove(qint64 id)
{
    // After the await, members may be reached only through this pointer; it turns null if the
    // model is destroyed during the deletion.
    QPointer<LorebooksModel> self(this);
    try {
        co_await context()->lorebookRepository().deleteLorebook(id);
    } catch (...) {
        // The card stays, so say why.
        if (self)
            self->raiseNotice(QStringLiteral("Failed to delete lorebook: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
    }
}

void LorebooksModel::importLorebook()
{
    if (!context() || m_importing)
        return;
    runImport();
}

QCoro::Task<void> LorebooksModel::runImport()
{
    QPointer<LorebooksModel> self(this);
    // Set before the first suspension, so a second importLorebook() call finds it and returns.
    m_importing = true;
    emit importingChanged();
    QString failure;
    bool imported = false;
    try {
        co_await context()->lorebookImportService().pickAndImportLorebook();
        imported = true;
    } catch (const LorebookImportException& error) {
        // Closing the file dialog is the user's choice, not a failure to report; the import
        // service tells it apart only by this message.
        if (error.message() != QLatin1String("No file selected"))
            failure = ErrorDescription::userMessage(error);
    } catch (...) {
        failure = QStringLiteral("Import failed: ")
            + ErrorDescription::describe(std::current_exception());
    }
    // The model's members are used again only below this check; the try block and its handlers
    // touch nothing but locals once the await is over.
    if (!self)
        co_return;
    m_importing = false;
    emit importingChanged();
    // A closed file dialog leaves imported false and failure empty, so neither branch raises a
    // notice.
    if (imported)
        raiseNotice(QStringLiteral("Lorebook imported successfully"), NoticeCenter::Tone::Success);
    else if (!failure.isEmpty())
        raiseNotice(failure, NoticeCenter::Tone::Failure);
}
