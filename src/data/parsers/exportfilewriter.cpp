#include "exportfilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

[[noreturn]] void fail(const QString& what, const QString& reason)
{
    throw std::runtime_error((what + QStringLiteral(": ") + reason).toStdString());
}

// A name in the target's folder that no file has yet; the file is created in the same call, so
// no other writer can take the name in between.
QString openUnusedSibling(QFile& file, const QString& target)
{
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = info.dir().filePath(
            QStringLiteral(".%1.%2.part")
                .arg(info.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        file.setFileName(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!QFileInfo::exists(name))
            break; // not a clash of names: the folder refuses the file
    }
    fail(QStringLiteral("cannot create a file in ") + info.path(), file.errorString());
}

} // namespace

void ExportFileWriter::write(const QString& path, const QByteArray& bytes)
{
    // Links are followed, so the file they point to gets the new text and the links stay.
    QFileInfo target(path);
    for (int depth = 0; depth < 32 && target.isSymLink(); ++depth)
        target.setFile(target.symLinkTarget());
    const QString finalPath = target.isSymLink() ? path : target.filePath();

    QFile file;
    const QString partPath = openUnusedSibling(file, finalPath);
    auto removePart = qScopeGuard([&file, &partPath] {
        file.close();
        QFile::remove(partPath);
    });
    // The replaced file keeps its permissions, as an edit in place would.
    if (QFileInfo::exists(finalPath))
        file.setPermissions(QFile::permissions(finalPath));
    if (const qint64 written = file.write(bytes); written != bytes.size()) {
        // A short write sets no error of its own (a full disk, a size limit).
        fail(QStringLiteral("cannot write ") + partPath,
            file.error() != QFileDevice::NoError
                ? file.errorString()
                : QStringLiteral("%1 of %2 bytes written").arg(written).arg(bytes.size()));
    }
    // Unlike QSaveFile, no sync to the disk before the rename: waiting for 15 MB to reach the
    // disk was most of the time of a long chat's export. Without it, a power cut in the seconds
    // after an export can leave the file short or empty; but an export is a copy of a chat the
    // database still holds, so all that is lost is an export that can be made again. Until
    // then every reader sees either the old file or the whole new one.
    file.close();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("cannot write ") + partPath, file.errorString());

    std::error_code error;
    std::filesystem::rename(QFile::encodeName(partPath).toStdString(),
        QFile::encodeName(finalPath).toStdString(), error);
    if (error)
        fail(
            QStringLiteral("cannot replace ") + finalPath, QString::fromStdString(error.message()));
    removePart.dismiss();
}
