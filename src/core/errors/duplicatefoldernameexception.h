#pragma once

#include <QString>

#include <stdexcept>

// A folder was to be created or renamed with a name that another folder already has, ignoring
// letter case. Raised before anything is written; the chat-organisation screens show it.
class DuplicateFolderNameException : public std::runtime_error {
public:
    // `name` is the rejected name as it would have been stored (already trimmed).
    explicit DuplicateFolderNameException(const QString& name)
        : std::runtime_error((QStringLiteral("DuplicateFolderNameException: a folder named \"")
            + name + QStringLiteral("\" already exists (case-insensitive)"))
                                 .toStdString())
        , m_name(name)
    {
    }

    QString name() const { return m_name; }
    QString message() const { return QString::fromStdString(what()); }

private:
    QString m_name;
};
