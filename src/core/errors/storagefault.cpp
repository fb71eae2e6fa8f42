/*
 * Sorts an error into one of two disk faults, or into nothing when the disk is not to blame. An
 * exception is judged by its codes first, SQLite's and then the system's; when neither decides,
 * its words are searched by ofText(). An exception pointer is unwrapped and takes the same path.
 * The texts from message() are among the phrases ofText() looks for, so a fault that was already
 * turned into its message is still recognised.
 */
#include "storagefault.h"

#include "databaseexception.h"
#include "namedexception.h"

#include <QStringList>

#include <cerrno>
#include <sqlite3.h>
#include <system_error>

namespace StorageFaults {

namespace {

// Other errno values, EACCES among them, give nothing here, so of() goes on to the text.
std::optional<StorageFault> ofErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return StorageFault::DiskFull;
    case EROFS:
        return StorageFault::ReadOnly;
    default:
        return std::nullopt;
    }
}

// The comparison is case-sensitive: both the text and the words must already be in lower case.
bool containsAny(const QString& lower, const QStringList& words)
{
    for (const QString& word : words) {
        if (lower.contains(word))
            return true;
    }
    return false;
}

} // namespace

std::optional<StorageFault> of(const std::exception& error)
{
    if (const auto* database = dynamic_cast<const DatabaseException*>(&error)) {
        if (database->code() == SQLITE_FULL)
            return StorageFault::DiskFull;
        if (database->code() == SQLITE_READONLY)
            return StorageFault::ReadOnly;
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        // An error number means an errno value only in these two categories; another category may
        // use the same number for something else.
        if (system->code().category() == std::generic_category()
            || system->code().category() == std::system_category()) {
            if (const auto fault = ofErrno(system->code().value()))
                return fault;
        }
    }
    // what() of a NamedException starts with the type's name, so only the message is searched.
    if (const auto* named = dynamic_cast<const NamedException*>(&error))
        return ofText(named->message());
    return ofText(QString::fromUtf8(error.what()));
}

std::optional<StorageFault> of(const std::exception_ptr& error)
{
    // A null pointer and a thrown value that is no std::exception both end in the empty result.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return of(e);
    } catch (...) {
    }
    return std::nullopt;
}

std::optional<StorageFault> ofText(const QString& text)
{
    const QString lower = text.toLower();
    // SQLite's own words for SQLITE_FULL and SQLITE_READONLY, and the system's for ENOSPC,
    // EDQUOT and EROFS. A denied permission is the library's only when it was a write: a file
    // the user may not read is not the library being read-only.
    if (containsAny(lower,
            { QStringLiteral("database or disk is full"), QStringLiteral("no space left on device"),
                QStringLiteral("disk quota exceeded"), message(StorageFault::DiskFull).toLower() }))
        return StorageFault::DiskFull;
    // "Permission denied" alone gives nothing, while "Cannot write a.db: Permission denied" gives
    // ReadOnly.
    if (containsAny(lower,
            { QStringLiteral("attempt to write a readonly database"),
                QStringLiteral("read-only file system"),
                message(StorageFault::ReadOnly).toLower() })
        || (lower.contains(QStringLiteral("permission denied"))
            && lower.contains(QStringLiteral("write"))))
        return StorageFault::ReadOnly;
    return std::nullopt;
}

// Rewording a message also changes what ofText() recognises.
QString message(StorageFault fault)
{
    switch (fault) {
    case StorageFault::DiskFull:
        return QStringLiteral("Not enough disk space to save: free some space and try again.");
    case StorageFault::ReadOnly:
        break;
    }
    return QStringLiteral(
        "Cannot save: the disk or folder is read-only. Make it writable and try again.");
}

} // namespace StorageFaults
