#pragma once

#include <QString>

#include <stdexcept>

// The database file could not be opened, created or upgraded. The file is left as it was found;
// `problem()` says in plain words what is wrong with it.
class DatabaseOpenException : public std::runtime_error {
public:
    enum class Kind {
        NotADatabase,
        Corrupt,
        ReadOnly,
        TooNew,
        UpgradeFailed,
        CannotOpen,
    };

    DatabaseOpenException(Kind kind, const QString& filePath, const QString& problem)
        : std::runtime_error(problem.toStdString())
        , m_kind(kind)
        , m_filePath(filePath)
        , m_problem(problem)
    {
    }

    Kind kind() const { return m_kind; }
    QString filePath() const { return m_filePath; }
    QString problem() const { return m_problem; }

private:
    Kind m_kind;
    QString m_filePath;
    QString m_problem;
};
