#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <qcoro/qcorotask.h>

class AppContext;
class NoticeCenter;

// The files the user opens with the app from outside: named on its command line, opened from
// the file manager, or handed over by a second start. Cards, lorebooks and presets go in at
// once, one after the other, with one notice for each batch; a chat file waits for the chat
// list, whose import asks which character it belongs to.
class OpenedFiles : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit OpenedFiles(NoticeCenter* notices, QObject* parent = nullptr);

    // The local files among command-line arguments, as absolute paths: a path relative to
    // `workingDirectory` or a file: URL; anything else is left out.
    static QStringList localPaths(const QStringList& arguments, const QString& workingDirectory);

    // The library to import into; null while none is open.
    void setContext(AppContext* context);

    // Imports the files in the background; files opened meanwhile follow in turn.
    void open(const QStringList& paths);
    bool busy() const { return m_running; }

    // The chat files waiting for their character, handed out once.
    Q_INVOKABLE QStringList takeChatFiles();

signals:
    void busyChanged();
    void chatFilesWaiting();
    // A batch is through: `imported` files went in, `failed` did not (chat files not counted).
    void batchFinished(int imported, int failed);

private:
    QCoro::Task<void> importQueued();

    NoticeCenter* m_notices;
    QPointer<AppContext> m_context;
    QStringList m_queue;
    QStringList m_chatFiles;
    bool m_running = false;
};
