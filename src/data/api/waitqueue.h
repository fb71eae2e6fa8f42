#pragma once

#include <QList>
#include <QObject>

#include <coroutine>

// Coroutines waiting for news, resumed in the order they started waiting. Resumption always
// comes from the event loop, never from inside the call that announced the news, so a resumed
// coroutine may delete whatever announced it. A waiter whose coroutine is destroyed leaves the
// queue by itself.
class WaitQueue : public QObject {
    Q_OBJECT

public:
    class Awaiter {
    public:
        explicit Awaiter(WaitQueue& queue)
            : m_queue(queue)
        {
        }
        ~Awaiter() { m_queue.m_waiting.removeOne(this); }
        // The coroutine library may copy an awaitable before it suspends on it; only a waiter
        // that has not suspended yet is ever copied.
        Awaiter(const Awaiter& other) noexcept
            : m_queue(other.m_queue)
        {
        }
        Awaiter& operator=(const Awaiter&) = delete;

        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_handle = handle;
            m_queue.m_waiting.append(this);
        }
        void await_resume() const noexcept { }

    private:
        friend class WaitQueue;
        WaitQueue& m_queue;
        std::coroutine_handle<> m_handle;
    };

    using QObject::QObject;

    Awaiter wait() { return Awaiter(*this); }
    // Resumes the first waiter, if there is one when the event loop gets to it. Waiters must
    // check what they wait for again: a wake may find a later waiter.
    void wakeOne();

private:
    QList<Awaiter*> m_waiting;
};
