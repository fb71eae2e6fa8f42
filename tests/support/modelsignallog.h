/*
 * Subscribes to a model's signals on construction and appends a line of text for each reported
 * change, in the order the signals arrive. Parent indexes, columns and roles are left out, so
 * changes under different parents look alike.
 */
#pragma once

#include <QAbstractItemModel>
#include <QStringList>

// A model's structural signals, one line each, for tests to compare: "insert 3-4",
// "remove 1-1", "move 2-2 before 0", "change 2" (one line per row), "reset".
class ModelSignalLog {
public:
    // The handlers capture this log but live as long as the model, so the log must stay in place
    // while the model can still emit.
    explicit ModelSignalLog(QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
            [this](const QModelIndex&, int first, int last) {
                lines << QStringLiteral("insert %1-%2").arg(first).arg(last);
            });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
            [this](const QModelIndex&, int first, int last) {
                lines << QStringLiteral("remove %1-%2").arg(first).arg(last);
            });
        // The target row is counted before the move: row 0 moved just past row 1 logs "move 0-0
        // before 2".
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &model,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                lines << QStringLiteral("move %1-%2 before %3").arg(first).arg(last).arg(to);
            });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
            [this](const QModelIndex& from, const QModelIndex& to) {
                // A change over rows 2 to 4 gives three lines.
                for (int row = from.row(); row <= to.row(); ++row)
                    lines << QStringLiteral("change %1").arg(row);
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
            [this] { lines << QStringLiteral("reset"); });
    }

    QStringList lines;
};
