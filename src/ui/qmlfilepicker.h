#pragma once

#include "core/platform/filepicker.h"

#include <QVariantMap>

#include <functional>

class QQuickWindow;

// The file dialogs of Qt Quick, shown over the app's window and built by the engine that loaded
// it. While the window is not there (start-up failed, or it is closing) a dialog counts as
// cancelled.
class QmlFilePicker : public FilePicker {
public:
    explicit QmlFilePicker(std::function<QQuickWindow*()> window);

    QCoro::Task<std::optional<QString>> pickFile(FileFilter filter) override;
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName) override;

    // The dialog's name filters for `filter`; empty for any file.
    static QStringList nameFilters(const FileFilter& filter);

private:
    QCoro::Task<std::optional<QString>> run(QVariantMap properties);

    std::function<QQuickWindow*()> m_window;
};
