#pragma once

#include "data/database/connection.h"

#include <QList>
#include <QString>

#include <memory>

class DatabaseException;

// One message that matched a search. The snippet marks each matched stretch with
// SearchIndex::matchStart / matchEnd, so that the caller decides how to show it.
struct SearchHit {
    qint64 chatId = 0;
    qint64 messageId = 0;
    bool inOtherSwipe = false; // the text matched is a swipe that is not the one shown
    QString snippet;
    QString chatTitle;
    QString characterName;

    bool operator==(const SearchHit&) const = default;
};

// The full-text index of every message and swipe, in its own file beside the database
// ("loomwell-search.db" beside "loomwell.db"). It is derived data: the database schema knows
// nothing of it, a missing, foreign or damaged file is simply built again, and losing it loses
// nothing.
//
// Texts go to two FTS5 tables: one split into words (accents folded, so "cafe" and "café" find
// each other, and prefixes work), and one of trigrams holding only the texts with characters
// of scripts written without spaces (Chinese, Japanese, Korean, Thai), where a word is any
// substring. A query with such characters is answered by the trigram table.
//
// What the index covers is kept per chat: the chat's `updated_at` and message count as last
// read, and a digest of the texts written for it. Every message write stamps the chat's
// `updated_at`, so a chat whose pair differs is read again whole, a chat gone from the database
// is dropped, and that is the whole rule. Time stamps have millisecond precision, so a chat
// stamped within a moment of being read is read again at the next sync too (a second write in
// that same millisecond would otherwise go unnoticed), and written again only when its digest
// differs from the one indexed.
//
// The file is checked when it is opened: its pages, its word tables against the texts, and
// each chat's texts against their digest. A damaged file is built again from nothing; a chat
// whose texts went missing is read again. The index answers searches only once it is whole:
// checked, and caught up with the library by a sync that left nothing for later. Until then,
// and while the file cannot be written, searches read the library itself: slower, but never a
// wrong answer. Every such finding becomes a notice that names the index.
//
// Not thread-safe: one thread at a time (SearchService keeps it on its own worker).
class SearchIndex {
public:
    static constexpr QChar matchStart = QChar(0x2);
    static constexpr QChar matchEnd = QChar(0x3);

    // `databasePath` is only read, through a connection of its own.
    SearchIndex(const QString& databasePath, const QString& indexPath);
    ~SearchIndex();

    static QString indexPathFor(const QString& databasePath);

    // Brings the index up to date with the database, reading at most about `rowBudget` messages;
    // returns true when chats are left for another call. `recheckRecent` also reads again the
    // chats stamped close to their last reading (see above): pass it for a sync that follows a
    // write, not for the calls that continue one.
    bool sync(int rowBudget = 1 << 30, bool recheckRecent = true);

    // The newest matches first, at most one per message, `limit` texts at most. Words match by
    // prefix and all must occur; a query with nothing searchable in it finds nothing.
    QList<SearchHit> search(const QString& query, int limit = 200);

    // Whether searches are answered by the index rather than by reading the library.
    bool isWhole() const { return m_state == State::Whole; }
    // Whether the index waits for syncs to fill it (a first build, a rebuild, a catch-up).
    bool needsSync() const { return m_state == State::Filling; }
    // What was found about the index since the last call, one sentence each, each naming the
    // index: damage, texts gone missing, a file that cannot be written. A finding that stays
    // (a read-only file) is told once.
    QStringList takeNotices();

    // Plain text of a snippet with its match marks turned into `open`/`close`; with `html`, the
    // text is escaped first so that a message cannot inject markup.
    static QString markSnippet(
        const QString& snippet, const QString& open, const QString& close, bool html);

    // True when the text holds characters of a script written without spaces.
    static bool hasUnspacedScript(QStringView text);

private:
    enum class State {
        Closed, // not opened yet, or given up after a failure: the next call tries again
        Filling, // open and checked, not yet caught up with the library
        Whole,
        Unusable, // the file cannot be used; it is tried again at the next sync
    };

    void openIndex();
    void connectIndex();
    void createSchema();
    void startAfresh();
    void removeIndexFiles();
    QString damageFound();
    int forgetChatsWithLostTexts();
    void rebuildDamaged(const QString& damage);
    void giveUp(const DatabaseException& error);
    void notice(const QString& text);
    QString indexName() const;
    QList<SearchHit> runQuery(const QString& query, int limit);
    QList<SearchHit> searchLibrary(const QString& query, int limit);
    void addChatTitles(QList<SearchHit>& hits);

    QString m_indexPath;
    std::unique_ptr<Connection> m_main;
    std::unique_ptr<Connection> m_index;
    State m_state = State::Closed;
    bool m_checked = false; // the file opened was checked in this run
    int m_rebuildsSinceWhole = 0;
    QStringList m_notices;
    QString m_lastNotice;
};
