#pragma once

#include "app/common/livelistmodelbase.h"
#include "data/database/livequery.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <utility>

// A list model fed by a watched query: rows keyed by an id, each new result applied as row
// removals, moves, inserts and changes, so a view keeps its delegates, its scroll position and
// its animations. A list sorted by activity whose first row changes place sees one move, not a
// reset. Roles are declared once, as a name and a reading of the row each:
//
//     LiveListModel<ChatEntity> chats({ { "title", [](const ChatEntity& c) { return c.title(); } }
//     },
//         [](const ChatEntity& c) { return c.id(); });
//     chats.watch(repository.watchChats());
//
// Keys must be unique within a result; a result with a repeated key is shown as it is, by a
// reset. So is a reordering that would take very many moves (a reversed sort, say), or a result
// that drops or adds rows in very many places (a search typed into a long list, or cleared): a
// view redraws that faster than it plays the moves, removals or inserts one by one. Changed rows
// next to each other are announced as one range.
template <typename Row> class LiveListModel : public LiveListModelBase {
public:
    struct Role {
        QByteArray name;
        std::function<QVariant(const Row&)> read;
    };
    using Key = std::function<qint64(const Row&)>;

    // Past this many steps of comparing rows while working out moves, a result is shown by a reset.
    static constexpr qint64 maxMoveWork = 4'000'000;
    // Past this many separate runs of rows to remove, a result is shown by a reset.
    static constexpr qsizetype maxRemovedRuns = 200;
    // Past this many separate runs of rows to insert, a result is shown by a reset.
    static constexpr qsizetype maxInsertedRuns = 200;
    // The role of the first declared role; the others follow in order.
    static constexpr int firstRole = Qt::UserRole + 1;

    LiveListModel(QList<Role> roles, Key key, QObject* parent = nullptr)
        : LiveListModelBase(parent)
        , m_roles(std::move(roles))
        , m_key(std::move(key))
    {
    }

    // Shows the results of `query` from now on; the model owns it.
    void watch(Watch<QList<Row>> query)
    {
        m_query = std::move(query);
        if (!m_query)
            return;
        LiveQuery<QList<Row>>* source = m_query.get();
        QObject::connect(source, &LiveQueryBase::changed, this, [this, source] {
            setError(nullptr, {});
            setRows(source->value());
        });
        QObject::connect(source, &LiveQueryBase::failed, this, [this, source](const QString& text) {
            setError(source->error(), text);
            setLoading(false);
        });
    }

    void reload() override
    {
        if (m_query)
            m_query->refresh();
    }

    const QList<Row>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int which = role - firstRole;
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
            || which < 0 || which >= m_roles.size())
            return {};
        return m_roles.at(which).read(m_rows.at(index.row()));
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (qsizetype i = 0; i < m_roles.size(); ++i)
            names.insert(firstRole + int(i), m_roles.at(i).name);
        return names;
    }

    // Shows `next`, changing the rows shown into it step by step; the list has loaded.
    void setRows(QList<Row> next)
    {
        replaceRows(std::move(next));
        setLoading(false);
    }

    // Changes rows where they stand, for a value that never moves a row (a preview text, say):
    // `change(row)` edits the row and says whether it did. For a long list that is far less
    // work than building every row again for setRows.
    template <typename Change> void updateRows(Change change)
    {
        qsizetype changedFrom = -1;
        for (qsizetype row = 0; row <= m_rows.size(); ++row) {
            if (row < m_rows.size() && change(m_rows[row])) {
                changedFrom = changedFrom < 0 ? row : changedFrom;
                continue;
            }
            if (changedFrom >= 0)
                emit dataChanged(index(int(changedFrom)), index(int(row - 1)));
            changedFrom = -1;
        }
    }

    // Tells the views that one role of every row reads differently now although no row changed
    // (a relative time as the clock moves on): only that role is read again.
    void announceRole(const QByteArray& name)
    {
        const qsizetype which = std::find_if(m_roles.cbegin(), m_roles.cend(),
                                    [&name](const Role& role) { return role.name == name; })
            - m_roles.cbegin();
        if (which < m_roles.size() && !m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size() - 1)), { firstRole + int(which) });
    }

protected:
    // Shows `next` as setRows does, leaving `loading` as it is (for a list that reads on).
    void replaceRows(QList<Row> next)
    {
        const Change change(*this);
        apply(std::move(next));
    }

private:
    void apply(QList<Row> next)
    {
        // Most results keep every row where it is and change a few values, if any.
        if (sameKeys(next)) {
            insertAndUpdate(next);
            return;
        }
        QHash<qint64, qsizetype> nextRows;
        nextRows.reserve(next.size());
        for (qsizetype row = 0; row < next.size(); ++row)
            nextRows.insert(m_key(next.at(row)), row);
        qsizetype kept = 0;
        if (nextRows.size() != next.size() || removedRuns(nextRows, kept) > maxRemovedRuns
            || insertedRuns(next, kept) > maxInsertedRuns) {
            reset(std::move(next));
            return;
        }
        removeMissing(nextRows);
        if (!moveIntoOrder(nextRows)) {
            reset(std::move(next));
            return;
        }
        insertAndUpdate(next);
    }

    void reset(QList<Row> next)
    {
        beginResetModel();
        m_rows = std::move(next);
        endResetModel();
    }

    bool sameKeys(const QList<Row>& next) const
    {
        if (next.size() != m_rows.size())
            return false;
        for (qsizetype row = 0; row < next.size(); ++row) {
            if (m_key(next.at(row)) != m_key(m_rows.at(row)))
                return false;
        }
        return true;
    }

    // How many contiguous runs of rows the result no longer holds; `kept` is set to how many
    // rows it still holds.
    qsizetype removedRuns(const QHash<qint64, qsizetype>& nextRows, qsizetype& kept) const
    {
        qsizetype runs = 0;
        bool inRun = false;
        kept = 0;
        for (const Row& row : m_rows) {
            const bool missing = !nextRows.contains(m_key(row));
            runs += missing && !inRun ? 1 : 0;
            inRun = missing;
            kept += missing ? 0 : 1;
        }
        return runs;
    }

    // How many contiguous runs of rows of the result are new, given that `kept` of them are
    // shown already. Counted only when there are enough new rows to make that many runs.
    qsizetype insertedRuns(const QList<Row>& next, qsizetype kept) const
    {
        if (next.size() - kept <= maxInsertedRuns)
            return 0;
        QSet<qint64> shown;
        shown.reserve(m_rows.size());
        for (const Row& row : m_rows)
            shown.insert(m_key(row));
        qsizetype runs = 0;
        bool inRun = false;
        for (const Row& row : next) {
            const bool added = !shown.contains(m_key(row));
            runs += added && !inRun ? 1 : 0;
            inRun = added;
        }
        return runs;
    }

    // Each contiguous run of rows the result no longer holds goes in one step, from the end so
    // the rows before keep their numbers.
    void removeMissing(const QHash<qint64, qsizetype>& nextRows)
    {
        for (qsizetype row = m_rows.size() - 1; row >= 0; --row) {
            if (nextRows.contains(m_key(m_rows.at(row))))
                continue;
            const qsizetype last = row;
            while (row > 0 && !nextRows.contains(m_key(m_rows.at(row - 1))))
                --row;
            beginRemoveRows({}, int(row), int(last));
            m_rows.remove(row, last - row + 1);
            endRemoveRows();
        }
    }

    // Brings the remaining rows into the result's order with as few moves as there are rows
    // off the longest run already in order: those stay, every other row is moved, in the
    // result's order, to just after the row that precedes it there. False when that would
    // take too long.
    bool moveIntoOrder(const QHash<qint64, qsizetype>& nextRows)
    {
        const qsizetype count = m_rows.size();
        QList<qsizetype> target(count);
        for (qsizetype row = 0; row < count; ++row)
            target[row] = nextRows.value(m_key(m_rows.at(row)));
        if (std::is_sorted(target.cbegin(), target.cend()))
            return true;

        const QList<bool> stays = longestIncreasingRun(target);
        QList<qsizetype> moving;
        for (qsizetype row = 0; row < count; ++row) {
            if (!stays.at(row))
                moving.append(target.at(row));
        }
        if (qint64(moving.size()) * count > maxMoveWork)
            return false;
        std::sort(moving.begin(), moving.end());

        for (const qsizetype place : std::as_const(moving)) {
            const qsizetype from = target.indexOf(place);
            // After the row that precedes it in the result: one of those still here, which is
            // either staying or already moved into place.
            qsizetype after = -1;
            for (qsizetype row = 0; row < count; ++row) {
                if (target.at(row) < place && (after < 0 || target.at(row) > target.at(after)))
                    after = row;
            }
            const qsizetype before = after + 1; // the row it goes in front of, before the move
            if (before == from || before == from + 1)
                continue;
            beginMoveRows({}, int(from), int(from), {}, int(before));
            const qsizetype to = before > from ? before - 1 : before;
            m_rows.move(from, to);
            target.move(from, to);
            endMoveRows();
        }
        return true;
    }

    // Marks the elements of one longest strictly increasing subsequence.
    static QList<bool> longestIncreasingRun(const QList<qsizetype>& values)
    {
        QList<qsizetype> tails; // tails[k]: index of the smallest last value of a run of k + 1
        QList<qsizetype> previous(values.size(), -1);
        for (qsizetype i = 0; i < values.size(); ++i) {
            const auto at = std::lower_bound(tails.cbegin(), tails.cend(), values.at(i),
                [&values](qsizetype index, qsizetype value) { return values.at(index) < value; });
            const qsizetype length = at - tails.cbegin();
            if (length > 0)
                previous[i] = tails.at(length - 1);
            if (length == tails.size())
                tails.append(i);
            else
                tails[length] = i;
        }
        QList<bool> marked(values.size(), false);
        for (qsizetype i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
            marked[i] = true;
        return marked;
    }

    // The rows now follow the result's order with gaps: fills each gap with one insert and
    // replaces rows whose values changed, each run of neighbours announced at once.
    void insertAndUpdate(QList<Row>& next)
    {
        qsizetype changedFrom = -1;
        qsizetype changedTo = -1;
        const auto announceChanged = [&] {
            if (changedFrom < 0)
                return;
            emit dataChanged(index(int(changedFrom)), index(int(changedTo)));
            changedFrom = -1;
        };
        qsizetype row = 0;
        for (qsizetype at = 0; at < next.size();) {
            if (row < m_rows.size() && m_key(m_rows.at(row)) == m_key(next.at(at))) {
                if (!(m_rows.at(row) == next.at(at))) {
                    m_rows[row] = std::move(next[at]);
                    if (changedFrom >= 0 && changedTo != row - 1)
                        announceChanged();
                    if (changedFrom < 0)
                        changedFrom = row;
                    changedTo = row;
                }
                ++row;
                ++at;
                continue;
            }
            announceChanged();
            const qint64 stop = row < m_rows.size() ? m_key(m_rows.at(row)) : 0;
            qsizetype end = at;
            while (end < next.size() && (row >= m_rows.size() || m_key(next.at(end)) != stop))
                ++end;
            beginInsertRows({}, int(row), int(row + end - at - 1));
            for (qsizetype k = at; k < end; ++k)
                m_rows.insert(row + (k - at), std::move(next[k]));
            endInsertRows();
            row += end - at;
            at = end;
        }
        announceChanged();
    }

    QList<Role> m_roles;
    Key m_key;
    QList<Row> m_rows;
    Watch<QList<Row>> m_query;
};
