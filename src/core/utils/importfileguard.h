#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <optional>

// The guard shared by every path that reads a file the user chose: only a regular file is read,
// and never more of it than the path's limit. A size on disk is only a claim (a device reports
// 0 and never ends, a FIFO blocks its reader's open until a writer comes, a file can grow while
// it is read), so the limit holds for the bytes actually read as well.
namespace ImportFileGuard {

// Megabytes with one decimal: 26214400 → "25.0 MB".
QString formatImportBytes(qint64 bytes);

// The refusal for a file of `size` bytes under a limit of `maxBytes`, or nothing when it fits.
std::optional<QString> tooLargeMessage(const QString& label, qint64 size, qint64 maxBytes);

// "Not a regular file: {path}" when the path (its links followed) is a folder, a device, a FIFO
// or a socket; nothing for a regular file. A missing path passes: reading it is what fails,
// with the reader's own message.
std::optional<QString> notRegularMessage(const QString& path);

// The refusal for the file at `path` judged by the file system alone, before it is opened: not
// a regular file, or larger than `maxBytes`. Nothing when it may be read.
std::optional<QString> refusal(const QString& label, const QString& path, qint64 maxBytes);

// Throws `Exception(message)` with the refusal for the file at `path`. Nothing is read.
template <typename Exception>
void throwIfNotImportable(const QString& label, const QString& path, qint64 maxBytes)
{
    if (const auto message = refusal(label, path, maxBytes))
        throw Exception(*message);
}

// Opens `file` (not yet open) on `path` for reading, without blocking on a FIFO. Gives the
// refusal when what opened is not a regular file (the file is then closed again); throws
// std::runtime_error with the system's reason when the file cannot be opened.
std::optional<QString> openRegular(QFile& file, const QString& path);

// At most `maxBytes` + 1 bytes from the open file's current position: one byte more than the
// limit tells a file over it, whatever its size claimed. Throws std::runtime_error on a read error.
QByteArray readAtMost(QFile& file, qint64 maxBytes);

// A whole file read under the guard: its bytes, or the refusal that stopped the read.
struct GuardedRead {
    QByteArray bytes;
    std::optional<QString> refusal;
};

// Refuses (as `refusal` does) before opening, opens with openRegular, and reads at most the
// limit. Throws std::runtime_error with a plain reason when the file cannot be opened or read.
GuardedRead read(const QString& label, const QString& path, qint64 maxBytes);

// read(), with a refusal thrown as `Exception(message)`.
template <typename Exception>
QByteArray readOrThrow(const QString& label, const QString& path, qint64 maxBytes)
{
    GuardedRead result = read(label, path, maxBytes);
    if (result.refusal)
        throw Exception(*result.refusal);
    return std::move(result.bytes);
}

} // namespace ImportFileGuard
