/*
 * Mirrors one chat's summary row from a live query and runs the user's actions on it as
 * coroutines. Changing the chat empties the shown row and starts a new watch; after that the row
 * changes only when the watch reports, so the actions write to the database or call the summary
 * service and leave m_summary alone. An action's closing signal comes after its last await, and a
 * QPointer is checked first because the model may be destroyed while the action is suspended.
 */
#include "app/chat/summarysheetmodel.h"

#include "app/appcontext.h"
#include "app/common/asyncvalue.h"
#include "app/common/minuteclock.h"
#include "app/settings/settingsnotifier.h"
#include "core/utils/logger.h"
#include "data/database/daos/chatsummariesdao.h"
#include "domain/services/chatcontextresolver.h"
#include "domain/services/summaryservice.h"

#include <variant>

namespace {

const Logger logger("SummarySheetModel");

QString summaryFailed(const QString& message)
{
    return QStringLiteral("Summary failed: ") + message;
}

// ApiError is taken by elimination: std::get throws std::bad_variant_access for any other
// alternative, so a new kind of result needs its own branch above the last line.
QString snackbarText(const SummaryGenerationResult& result)
{
    using namespace SummaryResult;
    if (std::holds_alternative<Success>(result))
        return QStringLiteral("Summary updated");
    if (std::holds_alternative<EmptyResponse>(result))
        return QStringLiteral("Model returned empty summary — try again");
    if (std::holds_alternative<AlreadyRunning>(result))
        return QStringLiteral("Summary generation already in progress");
    if (std::holds_alternative<Outdated>(result))
        return QStringLiteral("The chat changed while summarizing — try again");
    if (std::holds_alternative<NotEnoughMessages>(result))
        return QStringLiteral("Nothing old enough to summarize yet; recent messages stay live");
    return summaryFailed(std::get<ApiError>(result).message);
}

} // namespace

SummarySheetModel::SummarySheetModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    connect(this, &SummarySheetModel::summaryChanged, this,
        &SummarySheetModel::lastSummarizedTextChanged);
    // Only the "5m ago" is read again: the text field bound to the content keeps what is typed.
    if (context)
        connect(&context->minuteClock(), &MinuteClock::ticked, this,
            &SummarySheetModel::lastSummarizedTextChanged);
}

// The delegated constructor connects the signals before the chat is set. An id of 0 equals the
// initial m_chatId, so setChatId() returns early and no watch is started.
SummarySheetModel::SummarySheetModel(AppContext* context, qint64 chatId, QObject* parent)
    : SummarySheetModel(context, parent)
{
    setChatId(chatId);
}

SummarySheetModel::~SummarySheetModel() = default;

void SummarySheetModel::setChatId(qint64 chatId)
{
    if (chatId == m_chatId)
        return;
    m_chatId = chatId;
    emit chatIdChanged();
    setSummary(std::nullopt);
    startWatching();
}

// Without a context, or with an id of 0 or less, the old watch is gone and the state stays as
// setLoading() left it.
void SummarySheetModel::startWatching()
{
    m_watch.reset();
    setLoading();
    if (!context() || m_chatId <= 0)
        return;
    m_watch = context()->chatSummariesDao().watchSummaryForChat(m_chatId);
    connect(m_watch.get(), &LiveQueryBase::changed, this, [this] {
        setSummary(m_watch->value());
        setReady();
    });
    connect(m_watch.get(), &LiveQueryBase::failed, this, [this] {
        // Once a row has arrived, a later failure leaves it on show; only a watch that has no
        // value yet turns the failure into the screen's state.
        if (!m_watch->hasValue())
            setFailed(m_watch->error(), m_watch->errorMessage());
    });
}

void SummarySheetModel::setSummary(std::optional<db::ChatSummary> summary)
{
    if (summary == m_summary)
        return;
    m_summary = std::move(summary);
    emit summaryChanged();
}

void SummarySheetModel::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

QString SummarySheetModel::lastSummarizedText() const
{
    if (!m_summary || !m_summary->lastSummarizedAt)
        return {};
    const AppContext* app = context();
    return app ? relativeTime(*m_summary->lastSummarizedAt, app->minuteClock().now())
               : relativeTime(*m_summary->lastSummarizedAt);
}

QString SummarySheetModel::relativeTime(const QDateTime& time, const QDateTime& now)
{
    // Units are cut, not rounded: 119 s gives 119 / 60 = 1, so "1m ago", and 7199 s gives "1h
    // ago". A time ahead of now gives a negative count and reads "just now".
    const qint64 seconds = time.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 60 * 60)
        return QStringLiteral("%1m ago").arg(seconds / 60);
    if (seconds < 24 * 60 * 60)
        return QStringLiteral("%1h ago").arg(seconds / (60 * 60));
    const QDateTime local = time.toLocalTime();
    return QStringLiteral("%1/%2 %3:%4")
        .arg(local.date().month())
        .arg(local.date().day())
        .arg(local.time().hour())
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'));
}

// The task handle is dropped here: a QCoro task starts running when called and goes on without its
// handle, so a failure is told through a signal.
void SummarySheetModel::setEnabled(bool enabled)
{
    applyEnabled(enabled);
}

void SummarySheetModel::saveContent(const QString& content)
{
    applyContent(content);
}

void SummarySheetModel::summarizeNow()
{
    runSummary();
}

void SummarySheetModel::clearSummary()
{
    runClear();
}

QCoro::Task<void> SummarySheetModel::applyEnabled(bool enabled)
{
    if (!context() || m_chatId <= 0)
        co_return;
    QPointer<SummarySheetModel> self(this);
    ChatSummariesDao& summaries = context()->chatSummariesDao();
    const qint64 chatId = m_chatId;
    QString failure;
    try {
        co_await summaries.ensureSummaryRow(chatId);
        co_await summaries.setEnabled(chatId, enabled);
    } catch (...) {
        // The text is kept past the catch block: the log line is written even if the model is
        // gone, while the signal below needs a living model.
        failure = currentExceptionMessage();
        logger.warning(QStringLiteral("Switching the summary failed: ") + failure);
    }
    if (self && !failure.isEmpty())
        emit failed(QStringLiteral("Failed to update summary: ") + failure);
}

QCoro::Task<void> SummarySheetModel::applyContent(QString content)
{
    if (!context() || m_chatId <= 0)
        co_return;
    QPointer<SummarySheetModel> self(this);
    ChatSummariesDao& summaries = context()->chatSummariesDao();
    const qint64 chatId = m_chatId;
    QString failure;
    try {
        // Read from the database, not from m_summary, so the frontier and count written back are
        // the stored ones even if the watch has not yet reported a newer run. Without a row
        // nothing is written.
        const auto stored = co_await summaries.getSummaryForChat(chatId);
        if (stored) {
            co_await summaries.updateContent(chatId, std::move(content),
                stored->lastSummarizedSortOrder, stored->summarizedMessageCount);
        }
    } catch (...) {
        failure = currentExceptionMessage();
        logger.warning(QStringLiteral("Saving the summary failed: ") + failure);
    }
    if (!self)
        co_return;
    if (failure.isEmpty())
        emit contentSaved();
    else
        emit failed(QStringLiteral("Failed to save summary: ") + failure);
}

QCoro::Task<void> SummarySheetModel::runSummary()
{
    if (!context() || m_chatId <= 0)
        co_return;
    const AppSettingsEntity* loaded = context()->settingsNotifier().state().value();
    if (!loaded)
        co_return;
    QPointer<SummarySheetModel> self(this);
    setBusy(true);
    // Copied because the run suspends below and the notifier's value may change before the service
    // gets it.
    const AppSettingsEntity settings = *loaded;
    const qint64 chatId = m_chatId;
    // Taken before the first await: afterwards this model may be destroyed, so the steps below use
    // locals until self is checked.
    AppContext& context = *this->context();
    QString text;
    bool success = false;
    try {
        const ResolvedChatContext resolved
            = co_await context.chatContextResolver().resolveChat(chatId);
        const QString userName
            = resolved.persona ? resolved.persona->name() : QStringLiteral("User");
        ChatSummariesDao& summaries = context.chatSummariesDao();
        co_await summaries.ensureSummaryRow(chatId);
        // Held for the whole run: a settings change may rebuild the service meanwhile.
        const std::shared_ptr<SummaryService> service = context.summaryService();
        const SummaryGenerationResult result = co_await service->generateSummary(
            resolved.character.name(), chatId, settings, userName);
        text = snackbarText(result);
        success = std::holds_alternative<SummaryResult::Success>(result);
    } catch (...) {
        text = summaryFailed(currentExceptionMessage());
        logger.warning(QStringLiteral("Summarising on request failed: ") + text);
    }
    if (!self)
        co_return;
    setBusy(false);
    emit finished(text, success);
}

QCoro::Task<void> SummarySheetModel::runClear()
{
    if (!context() || m_chatId <= 0)
        co_return;
    QPointer<SummarySheetModel> self(this);
    bool success = true;
    QString text = QStringLiteral("Summary cleared — all messages back in context");
    try {
        // The context and the id are read before the coroutine suspends, so no local copies are
        // needed; after the await only locals are used until self is checked.
        co_await context()->chatSummariesDao().clearContent(m_chatId);
    } catch (...) {
        success = false;
        text = QStringLiteral("Failed to clear summary: ") + currentExceptionMessage();
        logger.warning(text);
    }
    if (self)
        emit clearFinished(success, text);
}
