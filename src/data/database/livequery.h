#pragma once

#include "appdatabase.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The signals of a watched query; LiveQuery<T> below holds the value.
class LiveQueryBase : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool hasValue() const { return m_hasValue; }
    // The failure of the latest run (a missing row, for example), or none.
    std::exception_ptr error() const { return m_error; }
    QString errorMessage() const;

signals:
    // A new value (different from the last one) is available, or the first good one after a
    // failure.
    void changed();
    // The latest run failed; the last good value, if any, is kept.
    void failed(const QString& message);

protected:
    bool m_hasValue = false;
    std::exception_ptr m_error;
};

// A watched query: runs `body` on the database worker and again after every committed write to
// one of `tables`, and holds the latest result. The first run starts when control returns to
// the event loop, so a query can be built, adapted (see mapWatch) or dropped without running.
// Runs never overlap: writes that land while one is running cause exactly one more run
// afterwards. Destroying the query drops any result still on its way, so a destroyed owner is
// never called back.
template <typename T> class LiveQuery : public LiveQueryBase {
public:
    using Body = std::function<T(Connection&)>;

    LiveQuery(AppDatabase& database, QSet<QString> tables, Body body, QObject* parent = nullptr)
        : LiveQueryBase(parent)
        , m_database(database)
        , m_tables(std::move(tables))
        , m_body(std::move(body))
    {
        connect(&database, &AppDatabase::tablesChanged, this, [this](const QSet<QString>& written) {
            if (written.intersects(m_tables))
                refresh();
        });
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    }

    // The latest value; only meaningful once hasValue() is true.
    const T& value() const { return *m_value; }
    const std::optional<T>& current() const { return m_value; }
    const QSet<QString>& tables() const { return m_tables; }
    const Body& body() const { return m_body; }
    AppDatabase& database() const { return m_database; }

    void refresh()
    {
        if (m_running) {
            m_dirty = true;
            return;
        }
        m_running = true;
        auto outcome = std::make_shared<Outcome>();
        m_database.runDetached(
            this,
            [body = m_body, outcome](Connection& connection) {
                try {
                    outcome->value.emplace(body(connection));
                } catch (...) {
                    outcome->error = std::current_exception();
                }
            },
            [this, outcome] { finish(*outcome); });
    }

private:
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };

    void finish(Outcome& outcome)
    {
        m_running = false;
        if (m_dirty) {
            // The tables changed while this run was going on: its result is already stale.
            m_dirty = false;
            refresh();
            return;
        }
        if (outcome.error) {
            m_error = outcome.error;
            emit failed(errorMessage());
            return;
        }
        // After a failure, a good read is news even when it reads as before: watchers clear
        // the error they show.
        const bool recovered = m_error != nullptr;
        m_error = nullptr;
        bool same = false;
        if constexpr (std::equality_comparable<T>)
            same = m_hasValue && *m_value == *outcome.value;
        if (same && !recovered)
            return;
        m_value = std::move(outcome.value);
        m_hasValue = true;
        emit changed();
    }

    AppDatabase& m_database;
    QSet<QString> m_tables;
    Body m_body;
    std::optional<T> m_value;
    bool m_running = false;
    bool m_dirty = false;
};

// Watched queries are handed out as owned objects; whoever watches holds one.
template <typename T> using Watch = std::unique_ptr<LiveQuery<T>>;

template <typename T>
Watch<T> watch(AppDatabase& database, QSet<QString> tables, typename LiveQuery<T>::Body body)
{
    return std::make_unique<LiveQuery<T>>(database, std::move(tables), std::move(body));
}

// The same watched query with `convert` applied to each result on the worker, e.g. rows turned
// into entities. `source` is consumed before it ever runs.
template <typename A, typename Convert>
auto mapWatch(Watch<A> source, Convert convert) -> Watch<std::invoke_result_t<Convert&, A>>
{
    using B = std::invoke_result_t<Convert&, A>;
    AppDatabase& database = source->database();
    const QSet<QString> tables = source->tables();
    typename LiveQuery<B>::Body body
        = [inner = source->body(), convert](
              Connection& connection) mutable { return convert(inner(connection)); };
    source.reset();
    return watch<B>(database, tables, std::move(body));
}
