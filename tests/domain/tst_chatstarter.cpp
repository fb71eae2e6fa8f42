/*
 * Checks what a newly started chat holds in the database by counting table rows directly. A test
 * stores a character through a fresh AppContext, passes the entity with its new id to startChat,
 * and then counts rows, mostly filtered by the id of the chat. The context has to exist before the
 * helpers run, which init sees to.
 */
#include "../parsers/importtestsupport.h"
#include "app/appcontext.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/settingsdao.h"
#include "domain/repositories/characterrepository.h"
#include "domain/services/chatstarter.h"

#include <QTemporaryDir>
#include <QTest>

using BlockingWait::wait;

class TestChatStarter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensWithTheGreetingsAsSwipes();
    void blankFirstMessageOpensEmpty();

private:
    qint64 rows(const QString& table, const QString& where)
    {
        return ImportTest::rows(m_app->database(), table, where);
    }
    CharacterEntity character(const QString& firstMessage, const QString& sourceJson);

    QTemporaryDir m_dir;
    int m_run = 0;
    std::unique_ptr<AppContext> m_app;
};

void TestChatStarter::init()
{
    // The counter gives the next test an unused file name in the shared directory, so whole-table
    // counts see only that test's rows.
    m_app = std::make_unique<AppContext>(
        std::make_unique<AppDatabase>(m_dir.filePath(QStringLiteral("start-%1.db").arg(++m_run))));
}

void TestChatStarter::cleanup()
{
    m_app.reset();
}

CharacterEntity TestChatStarter::character(const QString& firstMessage, const QString& sourceJson)
{
    const CharacterEntity entity(
        { .name = QStringLiteral("Aria"), .firstMessage = firstMessage, .sourceJson = sourceJson });
    const qint64 id = wait(m_app->characterRepository().createCharacter(entity));
    // The id comes from the insert; the lorebook row needs it as its character_id.
    return entity.withId(id);
}

void TestChatStarter::opensWithTheGreetingsAsSwipes()
{
    // The padding must survive: the stored message is compared with ' Hi. ', spaces included.
    const CharacterEntity aria = character(QStringLiteral(" Hi. "),
        QStringLiteral(R"({"data":{"alternate_greetings":["Hello.","","Hey."]}})"));
    auto book = [id = aria.id()](Connection& c) {
        c.execute(QStringLiteral("INSERT INTO lorebooks (name, character_id, created_at, "
                                 "updated_at) VALUES ('Book', ?, '2025-01-01T00:00:00.000Z', "
                                 "'2025-01-01T00:00:00.000Z')"),
            { id });
    };
    TestDatabase::runNow(m_app->database(), book);

    const qint64 chat = wait(m_app->chatStarter().startChat(aria));
    QCOMPARE(
        rows("chats", QStringLiteral("id = %1 AND title = 'Aria' AND message_count = 1").arg(chat)),
        1);
    QCOMPARE(rows("messages",
                 QStringLiteral("chat_id = %1 AND content = ' Hi. ' AND role = "
                                "'assistant' AND active_alternative_index = 0")
                     .arg(chat)),
        1);
    // Of the four greetings the empty one is skipped and leaves no gap, so 'Hey.' ends up at index
    // 2 and not 3.
    QCOMPARE(rows("message_alternatives", {}), 3);
    QCOMPARE(rows("message_alternatives", "alternative_index = 2 AND content = 'Hey.'"), 1);
    // The book was tied only to the character; startChat made this link to the chat.
    QCOMPARE(rows("chat_lorebook_links", QStringLiteral("chat_id = %1").arg(chat)), 1);
    // Summaries are off by default: no summary record.
    QCOMPARE(rows("chat_summaries", {}), 0);
}

void TestChatStarter::blankFirstMessageOpensEmpty()
{
    wait(m_app->settingsDao().setValue(QStringLiteral("summary_enabled"), true));
    // Whitespace counts as no first message, and the alternate greeting does not take its place.
    const CharacterEntity aria = character(
        QStringLiteral("  \n"), QStringLiteral(R"({"alternate_greetings":["unused"]})"));
    const qint64 chat = wait(m_app->chatStarter().startChat(aria));
    QCOMPARE(rows("messages", {}), 0);
    QCOMPARE(rows("chat_summaries", QStringLiteral("chat_id = %1 AND enabled = 1").arg(chat)), 1);
}

QTEST_GUILESS_MAIN(TestChatStarter)
#include "tst_chatstarter.moc"
