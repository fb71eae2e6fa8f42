#pragma once

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// A message of a chat file as it is stored: text already cleaned and in UTF-8, tokens already
// counted, the time stamp already in its stored form, so that storing it only binds values.
struct ImportedMessage {
    struct Alternative {
        QByteArray content;
        std::optional<QByteArray> thinkingContent;
        qint64 tokenCount = 0;
    };

    bool isUser = false;
    QByteArray content;
    std::optional<QByteArray> thinkingContent;
    qint64 activeAlternativeIndex = 0;
    qint64 tokenCount = 0;
    QByteArray createdAt; // as Timestamp::encodeUtf8 writes it; the alternatives' too
    // In alternative index order; stored for assistant messages only.
    QList<Alternative> alternatives;
};

// Hands the messages of one chat import from the thread that prepares them to the database
// worker in batches, so the worker stores a batch while the next one is prepared; all of them
// still go into one transaction.
//
// The preparing side calls push() for each batch, then exactly one of finish() or abandon(),
// whatever happens (see Closer). The worker calls next() until it returns nothing, and fail()
// when it gives up, which tells the other side to stop preparing.
class MessageImportFeed {
public:
    // Finishes the feed when the preparing side leaves its scope normally, abandons it when
    // the scope is left by an exception: the worker must never wait for a batch that will not
    // come.
    class Closer {
    public:
        explicit Closer(MessageImportFeed& feed);
        Closer(const Closer&) = delete;
        Closer& operator=(const Closer&) = delete;
        ~Closer();

    private:
        MessageImportFeed& m_feed;
        int m_exceptions;
    };

    void push(QList<ImportedMessage> batch);
    // Every batch has been pushed.
    void finish();
    // The import will not be complete; the worker throws from next() and stores nothing.
    void abandon();

    // The next batch in order, waiting for it if need be; nothing once the feed is finished
    // and empty. Throws std::runtime_error once the feed is abandoned.
    std::optional<QList<ImportedMessage>> next();
    // The worker stops reading: no further batch is of use.
    void fail();
    bool failed() const;

private:
    enum class State { Open, Finished, Abandoned };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QList<ImportedMessage>> m_batches;
    State m_state = State::Open;
    bool m_failed = false;
};
