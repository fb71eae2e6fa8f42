#pragma once

#include <QString>

// Where the user's documents live: the database file and the avatars folder go there.
class DocumentsDirectory {
public:
    virtual ~DocumentsDirectory() = default;
    virtual QString path() const = 0;
};
