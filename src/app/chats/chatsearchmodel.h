#pragma once

#include "app/common/livelistmodel.h"
#include "app/common/screenmodel.h"
#include "data/search/searchindex.h"

#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotask.h>

class QAbstractItemModel;
class SearchService;

// The search across every chat: the query as typed, and the matching messages grouped by chat
// (roles chatId, messageId, section, snippet, inOtherSwipe). `section` is "chat id<TAB>chat title
// · character name", so that two chats of the same name stay two groups; `snippet` is rich text
// with the matched words in <b>, everything else escaped. The results follow the index: when it
// catches up with a write, the query runs again.
class ChatSearchModel : public ScreenModel {
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QAbstractItemModel* results READ results CONSTANT)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    // A query was answered with nothing.
    Q_PROPERTY(bool noResults READ noResults NOTIFY resultsChanged)

public:
    ChatSearchModel(AppContext* context, SearchService* service, QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QAbstractItemModel* results();
    bool searching() const { return m_searching; }
    bool noResults() const { return m_answered && m_list->rows().isEmpty(); }

    // Runs the query now rather than after the typing pause.
    Q_INVOKABLE void searchNow();

signals:
    void queryChanged();
    void searchingChanged();
    void resultsChanged();

private:
    QCoro::Task<void> run(QString query, quint64 generation);
    void setSearching(bool searching);

    QPointer<SearchService> m_service;
    LiveListModel<SearchHit>* m_list;
    QTimer m_typingPause;
    QString m_query;
    quint64 m_generation = 0; // answers to an older query are dropped
    bool m_searching = false;
    bool m_answered = false;
};
