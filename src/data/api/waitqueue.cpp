#include "waitqueue.h"

void WaitQueue::wakeOne()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_waiting.isEmpty())
                return;
            // The resumed coroutine may delete this queue: nothing is touched after resuming.
            m_waiting.takeFirst()->m_handle.resume();
        },
        Qt::QueuedConnection);
}
