/*
 * Checks that a logger writes through Qt's message handler, with its component name as the
 * category and a level that fits the method called. The test swaps in a handler that copies each
 * message into a shared list, logs three lines, puts the earlier handler back and then inspects
 * the list.
 */
#include "core/utils/logger.h"

#include <QTest>

namespace {

struct Record {
    QtMsgType type;
    QString category;
    QString message;
};
QList<Record> g_records;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category is a raw character pointer from the log context, so its text is copied into the
    // record here.
    g_records.append({ type, QString::fromUtf8(context.category), message });
}

} // namespace

class TestLogger : public QObject {
    Q_OBJECT

private slots:
    void writesUnderTheComponentName();
};

void TestLogger::writesUnderTheComponentName()
{
    const Logger logger("ChatService");
    QCOMPARE(logger.name(), QStringLiteral("ChatService"));
    const auto previous = qInstallMessageHandler(capture);
    logger.info(QStringLiteral("started"));
    logger.warning(QStringLiteral("slow"));
    logger.error(QStringLiteral("failed"), QStringLiteral("boom"), QStringLiteral("#0 main"));
    // Restored before the checks: a failing QCOMPARE returns at once and would leave capture()
    // installed.
    qInstallMessageHandler(previous);

    QCOMPARE(g_records.size(), 3);
    QCOMPARE(g_records[0].type, QtInfoMsg);
    QCOMPARE(g_records[1].type, QtWarningMsg);
    QCOMPARE(g_records[2].type, QtCriticalMsg);
    for (const Record& record : g_records)
        QCOMPARE(record.category, QStringLiteral("ChatService"));
    QCOMPARE(g_records[0].message, QStringLiteral("started"));
    QVERIFY(g_records[2].message.contains(QLatin1String("failed")));
    QVERIFY(g_records[2].message.contains(QLatin1String("boom")));
    QVERIFY(g_records[2].message.contains(QLatin1String("#0 main")));
}

QTEST_GUILESS_MAIN(TestLogger)
#include "tst_logger.moc"
