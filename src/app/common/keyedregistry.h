#pragma once

#include <QHash>

#include <functional>
#include <memory>

// One shared instance per key for as long as someone holds it: the first holder gets a new one,
// later holders the same, and it is destroyed when the last holder lets go. The registry itself
// only keeps weak references, so it never keeps an instance alive.
template <typename Key, typename T> class KeyedRegistry {
public:
    using Factory = std::function<std::shared_ptr<T>(Key key)>;

    explicit KeyedRegistry(Factory factory)
        : m_factory(std::move(factory))
    {
    }

    std::shared_ptr<T> get(const Key& key)
    {
        if (std::shared_ptr<T> held = m_entries.value(key).lock())
            return held;
        // Entries of released instances are pruned here, so the table stays as small as the
        // set of instances in use.
        m_entries.removeIf([](const auto& entry) { return entry.value().expired(); });
        std::shared_ptr<T> made = m_factory(key);
        m_entries.insert(key, made);
        return made;
    }

    // Forgets every instance: the next get() builds new ones, while the old ones live on with
    // their holders until those let go.
    void clear() { m_entries.clear(); }

private:
    Factory m_factory;
    QHash<Key, std::weak_ptr<T>> m_entries;
};
