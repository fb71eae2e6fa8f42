#pragma once

#include "core/platform/securestorage.h"

#include <QHash>
#include <qcoro/qcorotimer.h>

#include <chrono>

// A secret store in memory, for tests about what reads the store rather than about the store.
// Reads can be made slow, and it remembers how many overlapped.
class MemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++m_reads;
        ++m_activeReads;
        m_mostActiveReads = std::max(m_mostActiveReads, m_activeReads);
        if (m_readDelay.count() > 0)
            co_await QCoro::sleepFor(m_readDelay);
        --m_activeReads;
        const auto found = m_entries.constFind(key);
        co_return found == m_entries.constEnd() ? std::nullopt : std::optional(*found);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_entries.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_entries.remove(key);
        co_return;
    }

    void put(const QString& key, const QString& value) { m_entries.insert(key, value); }
    void setReadDelay(std::chrono::milliseconds delay) { m_readDelay = delay; }
    int reads() const { return m_reads; }
    int mostActiveReads() const { return m_mostActiveReads; }

private:
    QHash<QString, QString> m_entries;
    std::chrono::milliseconds m_readDelay { 0 };
    int m_reads = 0;
    int m_activeReads = 0;
    int m_mostActiveReads = 0;
};
