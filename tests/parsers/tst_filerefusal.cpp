// Every reader of a file the user chose refuses what is not a regular file (a device that never
// ends, a FIFO whose open waits for a writer, a folder) at once, and never reads past its limit.
#include "app/appcontext.h"
#include "app/common/libraryfileimport.h"
#include "app/common/noticecenter.h"
#include "app/common/openedfiles.h"
#include "app/library/charactereditmodel.h"
#include "core/errors/errordescription.h"
#include "core/utils/blockingwait.h"
#include "core/utils/importfileguard.h"
#include "data/database/appdatabase.h"
#include "data/parsers/characterimportservice.h"
#include "data/parsers/chatimportservice.h"
#include "data/parsers/lorebookimportservice.h"
#include "data/parsers/pngmetadatareader.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using BlockingWait::wait;

namespace {

// Watches a FIFO while a reader runs: a writer's non-blocking open succeeds only while someone
// has the FIFO open for reading, so a reader that opened it (and would wait there for ever) is
// found, and released, instead of hanging the test.
class FifoWatch {
public:
    explicit FifoWatch(const QString& path)
        : m_path(QFile::encodeName(path))
        , m_thread([this] { watch(); })
    {
    }
    ~FifoWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    bool readerOpenedIt() const { return m_opened; }

private:
    void watch()
    {
        while (!m_stop) {
            const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                m_opened = true;
                ::close(writer); // the reader now sees the end of the file
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    QByteArray m_path;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_opened { false };
    std::thread m_thread;
};

// The message a reader refused `path` with, or an empty text when it did not refuse.
using Reader = std::function<QString(AppContext&, const QString& path)>;

template <typename Call> QString refusalOf(Call call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return ErrorDescription::userMessage(error);
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Reader)

class TestFileRefusal : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void readsNoMoreThanTheLimit();

private:
    QTemporaryDir m_dir;
    int m_run = 0;
    std::unique_ptr<AppContext> m_app;
};

void TestFileRefusal::init()
{
    m_app = std::make_unique<AppContext>(
        std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("lib-%1.db").arg(++m_run))));
}

void TestFileRefusal::cleanup()
{
    m_app.reset();
}

void TestFileRefusal::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Reader>("reader");

    const QList<std::pair<const char*, Reader>> readers {
        { "card",
            [](AppContext& app, const QString& path) {
                return refusalOf([&] { wait(app.characterImportService().importFromPath(path)); });
            } },
        { "card PNG reader",
            [](AppContext&, const QString& path) {
                return refusalOf([&] { PngMetadataReader::extractCharacterJson(path); });
            } },
        { "lorebook",
            [](AppContext& app, const QString& path) {
                return refusalOf([&] { wait(app.lorebookImportService().importFromPath(path)); });
            } },
        { "chat parse",
            [](AppContext& app, const QString& path) {
                return refusalOf([&] { app.chatImportService().parseFile(path); });
            } },
        { "chat import",
            [](AppContext& app, const QString& path) {
                return refusalOf([&] { wait(app.chatImportService().importFile(path, 1)); });
            } },
        { "preset",
            [](AppContext&, const QString& path) {
                return refusalOf([&] { LibraryFileImport::readPreset(path); });
            } },
        { "opened file",
            [](AppContext& app, const QString& path) {
                NoticeCenter notices;
                OpenedFiles opened(&notices);
                opened.setContext(&app);
                QSignalSpy raised(&notices, &NoticeCenter::raised);
                opened.open({ path });
                return raised.size() || raised.wait(5000) ? raised.constFirst().at(2).toString()
                                                          : QString();
            } },
        { "avatar",
            [](AppContext& app, const QString& path) {
                CharacterEditModel editor(&app);
                QSignalSpy notices(&editor, &ScreenModel::notice);
                editor.useAvatarFile(path);
                return notices.isEmpty() ? QString() : notices.constFirst().at(0).toString();
            } },
    };
    for (const auto& [name, reader] : readers) {
        for (const char* kind : { "device", "fifo", "folder" })
            QTest::addRow("%s, %s", name, kind) << QString::fromLatin1(kind) << reader;
    }
}

void TestFileRefusal::refusesWhatIsNotARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(Reader, reader);
    // Named like the files each reader takes, so that only what the path is can refuse it.
    QString path;
    if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("fifo")) {
        path = m_dir.filePath(QStringLiteral("fifo-%1.jsonl").arg(m_run));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        path = m_dir.filePath(QStringLiteral("folder-%1.json").arg(m_run));
        QVERIFY(QDir().mkdir(path));
    }
    QString refusal;
    if (kind == QLatin1String("fifo")) {
        FifoWatch watch(path);
        refusal = reader(*m_app, path);
        QVERIFY2(!watch.readerOpenedIt(), "the FIFO was opened for reading");
    } else {
        refusal = reader(*m_app, path);
    }
    QCOMPARE(refusal, QStringLiteral("Not a regular file: ") + path);
    QCOMPARE(QDir(m_app->avatarsDirectory()).entryList(QDir::Files), QStringList());
}

void TestFileRefusal::readsNoMoreThanTheLimit()
{
    // Files of the process table are regular and report a size of 0, but hold text: a guard
    // that trusted the size would read whatever they hold.
    const QString path = QStringLiteral("/proc/self/status");
    QCOMPARE(QFileInfo(path).size(), 0);
    const ImportFileGuard::GuardedRead small
        = ImportFileGuard::read(QStringLiteral("status"), path, 16);
    QVERIFY(small.bytes.isEmpty());
    QVERIFY2(small.refusal
            && small.refusal->startsWith(QStringLiteral("status is too large (0.0 MB). ")),
        qPrintable(small.refusal.value_or(QString())));
    const ImportFileGuard::GuardedRead whole
        = ImportFileGuard::read(QStringLiteral("status"), path, 1024 * 1024);
    QVERIFY(!whole.refusal);
    QVERIFY(whole.bytes.startsWith("Name:"));
}

QTEST_GUILESS_MAIN(TestFileRefusal)
#include "tst_filerefusal.moc"
