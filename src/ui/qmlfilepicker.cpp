/*
 * Shows a Qt Quick file dialog over the app's window and hands back the chosen local path, or
 * nullopt when there is none. The two public calls differ only in the properties they prepare;
 * run() builds the dialog from them, opens it and suspends until it closes. A FileDialogOutcome
 * living in that coroutine turns the dialog's signals into a flag and a wake-up.
 */
#include "qmlfilepicker.h"

#include "core/utils/logger.h"
#include "data/api/waitqueue.h"

#include <QDir>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

namespace {

const Logger logger("FilePicker");

// FileDialog.fileMode
constexpr int openFile = 0;
// 1 would be the mode for opening several files, while run() reads a single path.
constexpr int saveFileMode = 2;

// A pattern for `*.extension` in any case: dialogs match patterns case-sensitively, and files
// from other systems often end in ".JSON" or ".Png".
QString anyCasePattern(const QString& extension)
{
    QString pattern = QStringLiteral("*.");
    for (const QChar c : extension) {
        // Characters without case, such as digits, go in bare: "mp3" becomes "*.[mM][pP]3".
        if (c.toLower() == c.toUpper())
            pattern += c;
        else
            pattern += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
    }
    return pattern;
}

} // namespace

// Hears how a dialog closed. The dialog's type is private to Qt, so its signals are reached
// by name.
class FileDialogOutcome : public QObject {
    Q_OBJECT

public:
    explicit FileDialogOutcome(QObject* dialog)
    {
        connect(dialog, SIGNAL(accepted()), this, SLOT(onAccepted()));
        connect(dialog, SIGNAL(rejected()), this, SLOT(onRejected()));
        // The window took the dialog with it.
        connect(dialog, &QObject::destroyed, this, &FileDialogOutcome::onRejected);
    }

    // Kept as state besides the wake-up, so a dialog that closes before run() starts waiting is
    // still noticed.
    bool closed = false;
    bool accepted = false;
    WaitQueue news;

private slots:
    void onAccepted() { close(true); }
    void onRejected() { close(false); }

private:
    void close(bool wasAccepted)
    {
        // The first outcome stands: the dialog's destruction also arrives here as a rejection, and
        // must not overturn an earlier acceptance.
        if (closed)
            return;
        closed = true;
        accepted = wasAccepted;
        news.wakeOne();
    }
};

QmlFilePicker::QmlFilePicker(std::function<QQuickWindow*()> window)
    : m_window(std::move(window))
{
}

// Extensions share one filter entry: "json" and "png" give "JSON, PNG (*.[jJ][sS][oO][nN]
// *.[pP][nN][gG])". An empty list makes pickFile() leave the property out.
QStringList QmlFilePicker::nameFilters(const FileFilter& filter)
{
    switch (filter.kind) {
    case FileFilter::Kind::Any:
        return {};
    case FileFilter::Kind::Images:
        return { QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)") };
    case FileFilter::Kind::Extensions: {
        QStringList labels;
        QStringList patterns;
        for (const QString& extension : filter.extensions) {
            labels.append(extension.toUpper());
            patterns.append(anyCasePattern(extension));
        }
        return { QStringLiteral("%1 (%2)").arg(
            labels.join(QStringLiteral(", ")), patterns.join(QLatin1Char(' '))) };
    }
    }
    return {};
}

QCoro::Task<std::optional<QString>> QmlFilePicker::pickFile(FileFilter filter)
{
    QVariantMap properties { { QStringLiteral("fileMode"), openFile } };
    const QStringList filters = nameFilters(filter);
    if (!filters.isEmpty())
        properties.insert(QStringLiteral("nameFilters"), filters);
    co_return co_await run(std::move(properties));
}

QCoro::Task<std::optional<QString>> QmlFilePicker::saveFile(QString title, QString suggestedName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QVariantMap properties { { QStringLiteral("fileMode"), saveFileMode },
        { QStringLiteral("title"), title },
        { QStringLiteral("currentFolder"), QUrl::fromLocalFile(folder) },
        { QStringLiteral("selectedFile"),
            QUrl::fromLocalFile(QDir(folder).filePath(suggestedName)) } };
    co_return co_await run(std::move(properties));
}

QCoro::Task<std::optional<QString>> QmlFilePicker::run(QVariantMap properties)
{
    // Asked for on each call, since the window may have come or gone since the last one.
    QQuickWindow* window = m_window ? m_window() : nullptr;
    QQmlEngine* engine = window ? qmlEngine(window) : nullptr;
    if (!engine) {
        logger.warning(QStringLiteral("No window to show a file dialog over"));
        co_return std::nullopt;
    }
    // The dialog is modal over the app's window; without a parent window Qt Quick's own
    // dialog (used where the desktop offers none) has nowhere to appear.
    properties.insert(
        QStringLiteral("parentWindow"), QVariant::fromValue(static_cast<QWindow*>(window)));
    QQmlComponent component(engine);
    component.setData("import QtQuick.Dialogs\nFileDialog {}\n", QUrl());
    // Owned by the window, so that it goes with it.
    const QPointer<QObject> dialog = component.createWithInitialProperties(properties);
    if (!dialog) {
        logger.error(QStringLiteral("Could not create a file dialog"), component.errorString());
        co_return std::nullopt;
    }
    dialog->setParent(window);
    // Connected before the dialog opens, so that no closing signal is missed.
    FileDialogOutcome outcome(dialog);
    QMetaObject::invokeMethod(dialog, "open");
    // The flag decides, not the wake-up: a dialog already closed skips the wait, and a wake
    // without a close waits again.
    while (!outcome.closed) {
        auto news = outcome.news.wait();
        co_await news;
    }
    // The window may have been destroyed during the wait, taking the dialog along; the QPointer is
    // then null.
    if (!dialog)
        co_return std::nullopt;
    const QString path = dialog->property("selectedFile").toUrl().toLocalFile();
    dialog->deleteLater();
    // toLocalFile() is empty for a URL that is not a local file, so such a choice counts as
    // cancelled.
    if (!outcome.accepted || path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

#include "qmlfilepicker.moc"
