#include "importfileguard.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ImportFileGuard {

namespace {

QString notRegular(const QString& path)
{
    return QStringLiteral("Not a regular file: ") + path;
}

std::runtime_error systemError(int error)
{
    return std::runtime_error(std::strerror(error));
}

} // namespace

QString formatImportBytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

std::optional<QString> tooLargeMessage(const QString& label, qint64 size, qint64 maxBytes)
{
    // A size equal to the limit still fits.
    if (size <= maxBytes)
        return std::nullopt;
    return QStringLiteral("%1 is too large (%2). Maximum %1 size is %3.")
        .arg(label, formatImportBytes(size), formatImportBytes(maxBytes));
}

std::optional<QString> notRegularMessage(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile())
        return std::nullopt;
    return notRegular(path);
}

std::optional<QString> refusal(const QString& label, const QString& path, qint64 maxBytes)
{
    if (auto message = notRegularMessage(path))
        return message;
    return tooLargeMessage(label, QFileInfo(path).size(), maxBytes);
}

std::optional<QString> openRegular(QFile& file, const QString& path)
{
    // Non-blocking, so that a FIFO put in the file's place after the check above cannot hang
    // the open; what opened is checked again on the descriptor itself.
    const QByteArray name = QFile::encodeName(path);
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        throw systemError(errno);
    struct stat status { };
    if (::fstat(descriptor, &status) != 0) {
        const int error = errno;
        ::close(descriptor);
        throw systemError(error);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return notRegular(path);
    }
    // A regular file never blocks; reads go on in the usual blocking mode.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        throw std::runtime_error(file.errorString().toStdString());
    }
    return std::nullopt;
}

QByteArray readAtMost(QFile& file, qint64 maxBytes)
{
    // Read in pieces, so that a file claiming a huge size costs no more than what it holds.
    constexpr qint64 piece = 1024 * 1024;
    QByteArray bytes;
    const qint64 wanted = maxBytes + 1;
    while (bytes.size() < wanted) {
        const qint64 offset = bytes.size();
        const qint64 step = std::min(piece, wanted - offset);
        bytes.resize(offset + step);
        const qint64 got = file.read(bytes.data() + offset, step);
        if (got < 0)
            throw std::runtime_error(file.errorString().toStdString());
        bytes.resize(offset + got);
        if (got == 0)
            break;
    }
    return bytes;
}

GuardedRead read(const QString& label, const QString& path, qint64 maxBytes)
{
    if (auto message = refusal(label, path, maxBytes))
        return { {}, std::move(message) };
    QFile file;
    if (auto message = openRegular(file, path))
        return { {}, std::move(message) };
    QByteArray bytes = readAtMost(file, maxBytes);
    if (bytes.size() > maxBytes) {
        // The file grew, or its size was never true: say at least how much came.
        const qint64 size = std::max<qint64>(file.size(), bytes.size());
        return { {}, tooLargeMessage(label, size, maxBytes) };
    }
    return { std::move(bytes), std::nullopt };
}

} // namespace ImportFileGuard
