// The window's file dialogs, shown for real over a window and answered as a user would.
#include "ui/qmlfilepicker.h"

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
    void answers_data();
    void answers();

private:
    QObject* shownDialog() const;

    QQmlApplicationEngine m_engine;
    QQuickWindow* m_window = nullptr;
    QTemporaryDir m_dir;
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
        if (QByteArray(child->metaObject()->className()).contains("FileDialog"))
            return child;
    }
    return nullptr;
}

void TestQmlFilePicker::answers_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("accept");

    QTest::newRow("open, chosen") << false << true;
    QTest::newRow("open, cancelled") << false << false;
    QTest::newRow("save, chosen") << true << true;
    QTest::newRow("save, cancelled") << true << false;
}

void TestQmlFilePicker::answers()
{
    QFETCH(bool, save);
    QFETCH(bool, accept);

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
        QCOMPARE(dialog->property("nameFilters").toStringList(),
            QStringList { QStringLiteral("PNG, JSON (*.png *.json)") });
    }
    // An open dialog only takes a file that is there.
    const QString chosen = m_dir.filePath(QStringLiteral("chosen.json"));
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    if (accept) {
        dialog->setProperty("selectedFile", QUrl::fromLocalFile(chosen));
        QMetaObject::invokeMethod(dialog, "accept");
    } else {
        QMetaObject::invokeMethod(dialog, "reject");
    }
    QTRY_VERIFY(answer.has_value());
    QCOMPARE(answer->value_or(QStringLiteral("(cancelled)")),
        accept ? chosen : QStringLiteral("(cancelled)"));
    QTRY_VERIFY(!shownDialog());
}

QTEST_MAIN(TestQmlFilePicker)
#include "tst_qmlfilepicker.moc"
