/*
 * Turns typed text into a list of matching messages. setQuery() records the text and starts a
 * timer; searchNow(), reached by the timer, by an index update or by a direct call, either empties
 * the list or starts run(), which awaits the service and fills the list. A run counter ties each
 * answer to its request, so that an answer overtaken by a newer run is not shown.
 */
#include "chatsearchmodel.h"

#include "data/search/searchservice.h"

namespace {

// Long enough to skip the queries of a word half typed, short enough to feel immediate.
constexpr int typingPauseMs = 200;

} // namespace

ChatSearchModel::ChatSearchModel(AppContext* context, SearchService* service, QObject* parent)
    : ScreenModel(context, parent)
    , m_service(service)
    , m_list(new LiveListModel<SearchHit>(
          {
              { "chatId", [](const SearchHit& h) { return h.chatId; } },
              { "messageId", [](const SearchHit& h) { return h.messageId; } },
              { "section",
                  [](const SearchHit& h) {
                      // "Chat with Aria" needs no "· Aria".
                      const QString title = h.chatTitle.contains(h.characterName)
                          ? h.chatTitle
                          : h.chatTitle + QStringLiteral(" · ") + h.characterName;
                      // The id keeps chats with equal titles apart: chat 12 titled "Trip" with
                      // character "Aria" gives "12", a tab, then "Trip · Aria".
                      return QString::number(h.chatId) + QLatin1Char('\t') + title;
                  } },
              { "snippet",
                  [](const SearchHit& h) {
                      return SearchIndex::markSnippet(
                          h.snippet, QStringLiteral("<b>"), QStringLiteral("</b>"), true);
                  } },
              { "inOtherSwipe", [](const SearchHit& h) { return h.inOtherSwipe; } },
          },
          [](const SearchHit& h) { return h.messageId; }, this))
{
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(typingPauseMs);
    connect(&m_typingPause, &QTimer::timeout, this, &ChatSearchModel::searchNow);
    if (m_service) {
        connect(m_service, &SearchService::indexUpdated, this, [this] {
            if (!m_query.trimmed().isEmpty())
                searchNow();
        });
        setReady();
    } else {
        setFailed(QStringLiteral("Search is not available."));
    }
}

QAbstractItemModel* ChatSearchModel::results()
{
    return m_list;
}

void ChatSearchModel::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // Restarts a running timer, so each change of the text pushes the search back.
    m_typingPause.start();
}

void ChatSearchModel::searchNow()
{
    m_typingPause.stop();
    // Counted up for a blank query too, so an answer still under way cannot refill the emptied
    // list.
    const quint64 generation = ++m_generation;
    if (m_query.trimmed().isEmpty() || !m_service) {
        m_list->setRows({});
        // Keeps noResults false: a blank query is not a search that found nothing.
        m_answered = false;
        setSearching(false);
        emit resultsChanged();
        return;
    }
    setSearching(true);
    run(m_query, generation);
}

QCoro::Task<void> ChatSearchModel::run(QString query, quint64 generation)
{
    QPointer<ChatSearchModel> self(this);
    QCoro::Task<QList<SearchHit>> pending = m_service->search(query);
    const QList<SearchHit> hits = co_await pending;
    // The model may be gone after the wait, so self is tested before the member is read. If run 1
    // answers after run 2 began, 1 != 2 drops it, and the searching flag stays on for run 2.
    if (!self || generation != m_generation)
        co_return;
    m_list->setRows(hits);
    m_answered = true;
    setSearching(false);
    emit resultsChanged();
}

void ChatSearchModel::setSearching(bool searching)
{
    if (m_searching == searching)
        return;
    m_searching = searching;
    emit searchingChanged();
}
