#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

// Which files an open dialog offers.
struct FileFilter {
    enum class Kind { Any, Images, Extensions };

    Kind kind = Kind::Any;
    QStringList extensions; // without the dot, for Kind::Extensions

    static FileFilter any() { return {}; }
    static FileFilter images() { return { Kind::Images, {} }; }
    static FileFilter byExtensions(QStringList extensions)
    {
        return { Kind::Extensions, std::move(extensions) };
    }

    bool operator==(const FileFilter&) const = default;
};

// The platform's file dialogs for one file. They hand back a path only; whoever asked reads or
// writes the file. A cancelled dialog gives nothing and is never an error.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    virtual QCoro::Task<std::optional<QString>> pickFile(FileFilter filter) = 0;
    // The save dialog, opened with `suggestedName` as the file name.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) = 0;
};
