/*
 * Queues file paths handed to the app and imports them one after another in a coroutine once a
 * context is set. Both opening files and setting a context can start the run, and a running flag
 * keeps it to one at a time. Chat files are set aside for a listener to collect; other files end
 * in one notice per batch.
 */
#include "app/common/openedfiles.h"

#include "app/appcontext.h"
#include "app/common/libraryfileimport.h"
#include "app/common/noticecenter.h"
#include "core/utils/importfileguard.h"
#include "core/utils/logger.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

const Logger logger("OpenedFiles");

} // namespace

OpenedFiles::OpenedFiles(NoticeCenter* notices, QObject* parent)
    : QObject(parent)
    , m_notices(notices)
{
}

QStringList OpenedFiles::localPaths(const QStringList& arguments, const QString& workingDirectory)
{
    QStringList paths;
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            continue;
        // AssumeLocalFile keeps a relative name a file path even if nothing exists there, so a
        // missing file is reported by the import; "../card.png" from "/home/u/docs" becomes
        // "/home/u/card.png".
        const QUrl url = QUrl::fromUserInput(argument, workingDirectory, QUrl::AssumeLocalFile);
        if (url.isLocalFile())
            paths.append(QDir::cleanPath(url.toLocalFile()));
        else
            logger.warning(QStringLiteral("Not a local file: %1").arg(argument));
    }
    return paths;
}

void OpenedFiles::setContext(AppContext* context)
{
    m_context = context;
    // Paths opened before there was a context, or put back when it went away, start importing
    // here.
    if (m_context && !m_queue.isEmpty() && !m_running)
        importQueued();
}

void OpenedFiles::open(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    m_queue.append(paths);
    if (!m_running && m_context)
        importQueued();
}

QStringList OpenedFiles::takeChatFiles()
{
    // Hands the list over and empties it, so a second call returns nothing until more chats
    // arrive.
    return std::exchange(m_chatFiles, {});
}

QCoro::Task<void> OpenedFiles::importQueued()
{
    // The object may be destroyed while an import is awaited; this pointer shows that afterwards.
    QPointer<OpenedFiles> self(this);
    m_running = true;
    emit busyChanged();
    while (m_context && !m_queue.isEmpty()) {
        // Paths opened during an import land in the emptied queue and form the next batch, with
        // its own notice.
        const QStringList batch = std::exchange(m_queue, {});
        QList<LibraryFileImport::Outcome> outcomes;
        bool chatsWaiting = false;
        for (qsizetype i = 0; i < batch.size(); ++i) {
            // Checked per file, as the context can change during an await. If it goes after the
            // first of a, b, c, then b and c return ahead of newer paths.
            if (!m_context) {
                // The library is being replaced: the rest waits for the next one.
                m_queue = batch.mid(i) + m_queue;
                break;
            }
            const QString& path = batch.at(i);
            LibraryFileImport::Outcome outcome { .path = path };
            if (!QFileInfo(path).isFile()) {
                outcome.text = ImportFileGuard::notRegularMessage(path).value_or(
                    QStringLiteral("File not found"));
                outcomes.append(outcome);
                continue;
            }
            const LibraryFileImport::Kind kind = LibraryFileImport::detect(path);
            if (kind == LibraryFileImport::Kind::Chat) {
                m_chatFiles.append(path);
                chatsWaiting = true;
                continue;
            }
            try {
                const LibraryFileImport::Imported imported
                    = co_await LibraryFileImport::importFile(*m_context, path, kind);
                outcome.imported = true;
                outcome.text = LibraryFileImport::successText(kind);
                for (const QString& warning : imported.warnings)
                    logger.info(QStringLiteral("%1: %2").arg(path, warning));
            } catch (...) {
                outcome.text = LibraryFileImport::failureText(std::current_exception());
            }
            // Must precede any further use of members; until here only locals and the file-wide
            // logger are touched.
            if (!self)
                co_return;
            outcomes.append(outcome);
        }
        if (!outcomes.isEmpty()) {
            const LibraryFileImport::Summary summary = LibraryFileImport::summarize(outcomes);
            m_notices->showInTone(summary.text, int(summary.tone));
        }
        if (chatsWaiting)
            emit chatFilesWaiting();
        const auto imported = std::count_if(outcomes.cbegin(), outcomes.cend(),
            [](const LibraryFileImport::Outcome& outcome) { return outcome.imported; });
        // Chats count as neither: a card imported, a missing file and a chat give (1, 1).
        emit batchFinished(int(imported), int(outcomes.size() - imported));
    }
    m_running = false;
    emit busyChanged();
}
