/*
 * A queue between two threads, guarded by one mutex and one condition variable. push() adds
 * batches while the feed is open, next() takes them out in the same order, and the state tells
 * next() whether an empty queue means wait, end or throw.
 */
#include "messageimportfeed.h"

#include <exception>
#include <stdexcept>

MessageImportFeed::Closer::Closer(MessageImportFeed& feed)
    : m_feed(feed)
    , m_exceptions(std::uncaught_exceptions())
{
}

MessageImportFeed::Closer::~Closer()
{
    if (std::uncaught_exceptions() > m_exceptions)
        m_feed.abandon();
    else
        m_feed.finish();
}

void MessageImportFeed::push(QList<ImportedMessage> batch)
{
    {
        const std::lock_guard lock(m_mutex);
        // A late batch is dropped silently.
        if (m_state != State::Open || m_failed)
            return;
        m_batches.push_back(std::move(batch));
    }
    m_changed.notify_one();
}

void MessageImportFeed::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_state == State::Open)
            m_state = State::Finished;
    }
    m_changed.notify_one();
}

void MessageImportFeed::abandon()
{
    {
        const std::lock_guard lock(m_mutex);
        // A finished feed stays finished: dropping its batches now would commit part of it.
        if (m_state != State::Open)
            return;
        m_state = State::Abandoned;
        m_batches.clear();
    }
    m_changed.notify_one();
}

std::optional<QList<ImportedMessage>> MessageImportFeed::next()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_batches.empty() || m_state != State::Open; });
    // Tested before the queue; a finished feed still hands out what is left.
    if (m_state == State::Abandoned)
        throw std::runtime_error("the import was abandoned before all its messages were read");
    if (m_batches.empty())
        return std::nullopt;
    QList<ImportedMessage> batch = std::move(m_batches.front());
    m_batches.pop_front();
    return batch;
}

void MessageImportFeed::fail()
{
    // No notification: the waiting side is the caller itself.
    const std::lock_guard lock(m_mutex);
    m_failed = true;
    m_batches.clear();
}

bool MessageImportFeed::failed() const
{
    const std::lock_guard lock(m_mutex);
    return m_failed;
}
