#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What QML may ask about files on disk: whether an image at a stored path can be shown. Asking
// first keeps views from trying (and logging a failure) for avatars whose file is gone.
class LocalFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The URL of the image at `path` (a plain path or a file: URL) when the file exists and
    // holds an image format we can read; an empty URL otherwise.
    Q_INVOKABLE static QUrl imageUrl(const QString& path);
};
