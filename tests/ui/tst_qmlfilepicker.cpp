// The window's file dialogs, shown for real over a window: what they offer, and that closing
// one gives nothing. (Qt Quick's own dialog takes a chosen file only from its file list, which
// a test cannot click through reliably; choosing is covered by the services' tests with a fake
// picker.)
#include "ui/qmlfilepicker.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestQmlFilePicker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void offersAndCancels_data();
    void offersAndCancels();

private:
    QObject* shownDialog() const;

    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
};

void TestQmlFilePicker::initTestCase()
{
    m_engine.loadData("import QtQuick\nWindow { width: 420; height: 800; visible: true }\n");
    QVERIFY(!m_engine.rootObjects().isEmpty());
    m_window = qobject_cast<QQuickWindow*>(m_engine.rootObjects().first());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

QObject* TestQmlFilePicker::shownDialog() const
{
    for (QObject* child : m_window->children()) {
        // Not the popup that draws it, which the window holds too.
        if (child->inherits("QQuickAbstractDialog"))
            return child;
    }
    return nullptr;
}

void TestQmlFilePicker::offersAndCancels_data()
{
    QTest::addColumn<bool>("save");

    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

void TestQmlFilePicker::offersAndCancels()
{
    QFETCH(bool, save);

    QmlFilePicker picker([this] { return m_window; });
    std::optional<std::optional<QString>> answer;
    auto ask = [&]() -> QCoro::Task<void> {
        const FileFilter cards
            = FileFilter::byExtensions({ QStringLiteral("png"), QStringLiteral("json") });
        const QString title = QStringLiteral("Export Chat");
        const QString name = QStringLiteral("knight_20250301.jsonl");
        auto asked = save ? picker.saveFile(title, name) : picker.pickFile(cards);
        answer = co_await asked;
    };
    auto asking = ask();

    QTRY_VERIFY(shownDialog());
    QObject* dialog = shownDialog();
    if (save) {
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Export Chat"));
        QCOMPARE(dialog->property("selectedFile").toUrl().fileName(),
            QStringLiteral("knight_20250301.jsonl"));
    } else {
        const QStringList offered = dialog->property("nameFilters").toStringList();
        QCOMPARE(offered.size(), 1);
        QVERIFY2(
            offered.at(0).startsWith(QStringLiteral("PNG, JSON (")), qPrintable(offered.at(0)));
        // The dialog lists a folder by its patterns, case-sensitively: files named on other
        // systems (".JSON", ".Png") are offered as well.
        QTemporaryDir folder;
        for (const char* name : { "preset.json", "PRESET.JSON", "Card.Png", "notes.txt" }) {
            QFile file(folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QStringList patterns
            = offered.at(0).section(QLatin1Char('('), 1).chopped(1).split(QLatin1Char(' '));
        QStringList listed
            = QDir(folder.path()).entryList(patterns, QDir::Files | QDir::CaseSensitive);
        listed.sort();
        QCOMPARE(listed,
            (QStringList { QStringLiteral("Card.Png"), QStringLiteral("PRESET.JSON"),
                QStringLiteral("preset.json") }));
    }
    QMetaObject::invokeMethod(dialog, "reject");
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(*answer, std::nullopt);
    // The dialog is deleted later; QTest's waits do not run deferred deletes by themselves.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!shownDialog());
}

QTEST_MAIN(TestQmlFilePicker)
#include "tst_qmlfilepicker.moc"
