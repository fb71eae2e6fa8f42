#pragma once

#include <QString>

#include <exception>
#include <optional>

// A write that failed because of the disk, not the data: the disk is full, or the library (or
// the folder written to) cannot be written. Each has one message, the same on every path that
// writes (a send, an import, a snapshot, an edit), so the user learns what to do instead of
// "an unexpected error".
enum class StorageFault {
    DiskFull,
    ReadOnly,
};

namespace StorageFaults {

// SQLite's result codes, the system's error codes, and else the words of the error's text.
std::optional<StorageFault> of(const std::exception& error);
std::optional<StorageFault> of(const std::exception_ptr& error);
// The words SQLite and the system use for these faults, and the messages below.
std::optional<StorageFault> ofText(const QString& text);

QString message(StorageFault fault);

} // namespace StorageFaults
