/*
 * Tests the data-access objects for characters, personas and system prompts against a real
 * database file, which each test and each data row gets anew. A typical test puts rows in place,
 * calls a data-access method through the blocking wait(), then reads the tables back, either
 * through the same objects or with SQL on the connection. Personas and prompts share one default
 * rule, so those tests are data tables holding a kind, an operation and an expected outcome, and
 * apply() turns a row into the matching call. Expected ids such as 1, 2 and 3 rest on the order of
 * insertion into an empty database, so seeding must come before other inserts into the same table.
 * Watched queries are checked by counting their signals while the event loop runs.
 */
#include "core/errors/invaliddataexception.h"
#include "core/errors/stateerror.h"
#include "core/utils/blockingwait.h"
#include "daotesthelpers.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/charactersdao.h"
#include "data/database/daos/personasdao.h"
#include "data/database/daos/systempromptsdao.h"
#include "data/database/tables/lorebookstable.h"
#include "data/database/tables/personastable.h"
#include "data/database/tables/systempromptstable.h"
#include "data/database/tables/tablewriter.h"
#include "testdatabase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using BlockingWait::wait;

// What a row of a persona or prompt table does to the default rule.
enum class Op { Insert, Update, SetDefault, Delete };
// The isDefault field of an update record: left out, or given.
enum class Flag { Absent, False, True };

// Registering the enums as meta-types lets them be columns of a QTest data table and come back
// through QFETCH. The macro has to stand at global scope, so it cannot move into the anonymous
// namespace below.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Flag)

namespace {

// A fixed UTC time in the past. A row that still holds it after an update shows that the update
// did not put the current time in its place.
const QDateTime longAgo(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);

QString tableOf(const QString& kind)
{
    // Only "persona" is tested for; every other kind gives the prompt table, just as in apply().
    return kind == u"persona" ? QStringLiteral("personas") : QStringLiteral("system_prompts");
}

QDateTime at(int year)
{
    // Only the year varies, so rows stamped with different years sort by year alone.
    return QDateTime(QDate(year, 6, 1), QTime(12, 0), Qt::UTC);
}

} // namespace

// QTest runs each private slot as a test, apart from init() and cleanup(), which it calls around
// every data row, and the slots ending in _data, which supply the rows for the test of the same
// name. Helpers must therefore stay outside the slots section, or they would be run as tests.
class TestLibraryDaos : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultRule_data();
    void defaultRule();
    void rejectedWritesChangeNothing_data();
    void rejectedWritesChangeNothing();
    void updateKeepsColumnsItLeavesOut_data();
    void updateKeepsColumnsItLeavesOut();
    void updateNeedsACompleteRecord();
    void missingCharacterFails();
    void promptOrdering();
    void promptLookups();
    void deleteCascades_data();
    void deleteCascades();
    void watchedQueriesFollowTheirTables_data();
    void watchedQueriesFollowTheirTables();

private:
    // Personas "Me" (1, default) and "Alt" (2); prompts "Main" (1, default) and "Other" (2);
    // written past the data-access objects so that the rule under test does not set itself up.
    void seedDefaults();
    void apply(const QString& kind, Op op, qint64 id, Flag isDefault, const QString& name);
    QList<qint64> defaultIds(const QString& table);
    qint64 count(const QString& table, const QString& where = {});
    void write(const QString& what);

    // Declared before m_db, so it is destroyed after it: the directory is removed only once the
    // database object is gone.
    QTemporaryDir m_dir;
    int m_files = 0;
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<CharactersDao> m_characters;
    std::unique_ptr<PersonasDao> m_personas;
    std::unique_ptr<SystemPromptsDao> m_prompts;
};

void TestLibraryDaos::init()
{
    // The counter grows with every call and is never reset, so no two data rows share a file: the
    // first uses library-1.db, the next library-2.db. Ids therefore start afresh for each row.
    m_db = std::make_unique<AppDatabase>(
        m_dir.filePath(QStringLiteral("library-%1.db").arg(++m_files)));
    m_characters = std::make_unique<CharactersDao>(*m_db);
    m_personas = std::make_unique<PersonasDao>(*m_db);
    m_prompts = std::make_unique<SystemPromptsDao>(*m_db);
}

void TestLibraryDaos::cleanup()
{
    // The data-access objects were built from *m_db, so they go first and the database last.
    m_prompts.reset();
    m_personas.reset();
    m_characters.reset();
    m_db.reset();
}

void TestLibraryDaos::seedDefaults()
{
    // Call this once, before anything else is added to the two tables, or the ids will not be 1
    // and 2. "Alt" and "Other" leave isDefault out and so rely on the column's own default to be
    // non-default.
    TestDatabase::runNow(*m_db, [](Connection& c) {
        auto me = db::PersonasCompanion::insert(QStringLiteral("Me"));
        me.isDefault = true;
        TableWriter::insert(c, QStringLiteral("personas"), me);
        TableWriter::insert(
            c, QStringLiteral("personas"), db::PersonasCompanion::insert(QStringLiteral("Alt")));
        auto main = db::SystemPromptsCompanion::insert(QStringLiteral("Main"), QStringLiteral("A"));
        main.isDefault = true;
        TableWriter::insert(c, QStringLiteral("system_prompts"), main);
        TableWriter::insert(c, QStringLiteral("system_prompts"),
            db::SystemPromptsCompanion::insert(QStringLiteral("Other"), QStringLiteral("B")));
    });
}

// Runs one operation and blocks until it ends. An id of 0 means that the record carries no id, as
// an insert needs; SetDefault and Delete pass the id on as it is and ignore isDefault and name. A
// failed write leaves here as an exception from wait(), which rejectedWritesChangeNothing()
// depends on.
void TestLibraryDaos::apply(
    const QString& kind, Op op, qint64 id, Flag isDefault, const QString& name)
{
    if (kind == u"persona") {
        auto persona = db::PersonasCompanion::insert(name);
        if (id != 0)
            persona.id = id;
        // Absent leaves the field untouched, which is not the same as false: updating row 1 with
        // the flag absent says nothing about the default, while False takes the default away.
        if (isDefault != Flag::Absent)
            persona.isDefault = isDefault == Flag::True;
        // Every case returns, so a persona never falls through to the prompt code below. A new Op
        // needs a case in both switches.
        switch (op) {
        case Op::Insert:
            wait(m_personas->insertPersona(persona));
            return;
        case Op::Update:
            wait(m_personas->updatePersona(persona));
            return;
        case Op::SetDefault:
            wait(m_personas->setDefaultPersona(id));
            return;
        case Op::Delete:
            wait(m_personas->deletePersona(id));
            return;
        }
    }
    // The content is fixed because no caller looks at it; a prompt record needs one to be
    // complete, as updateNeedsACompleteRecord() shows.
    auto prompt = db::SystemPromptsCompanion::insert(name, QStringLiteral("Stay in character."));
    if (id != 0)
        prompt.id = id;
    if (isDefault != Flag::Absent)
        prompt.isDefault = isDefault == Flag::True;
    switch (op) {
    case Op::Insert:
        wait(m_prompts->insertSystemPrompt(prompt));
        return;
    case Op::Update:
        wait(m_prompts->updateSystemPrompt(prompt));
        return;
    case Op::SetDefault:
        wait(m_prompts->setDefaultSystemPrompt(id));
        return;
    case Op::Delete:
        wait(m_prompts->deleteSystemPrompt(id));
        return;
    }
}

QList<qint64> TestLibraryDaos::defaultIds(const QString& table)
{
    // Returns every default row rather than the first, so that two defaults at once, or none, show
    // up in the comparison. The ORDER BY makes the list comparable as it stands. The table name is
    // put into the text because SQL cannot bind an identifier as a parameter.
    return TestDatabase::runNow(*m_db, [table](Connection& c) {
        QList<qint64> ids;
        Statement statement = c.prepare(
            QStringLiteral("SELECT id FROM %1 WHERE is_default = 1 ORDER BY id").arg(table));
        while (statement.step())
            ids << statement.int64(0);
        return ids;
    });
}

qint64 TestLibraryDaos::count(const QString& table, const QString& where)
{
    // With the default empty condition the whole table is counted.
    return TestDatabase::runNow(
        *m_db, [table, where](Connection& c) { return TestDatabase::count(c, table, where); });
}

void TestLibraryDaos::defaultRule_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Op>("op");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<Flag>("isDefault");
    QTest::addColumn<QList<qint64>>("defaults");

    // The same cases run for both kinds, starting from the rows of seedDefaults(): 1 is the
    // default, 2 is not, and an insert gets id 3. Inserting a marked row thus gives { 3 }, and the
    // old default 1 must have been cleared. Taking the flag from row 1, or deleting it, gives an
    // empty list: no other row steps in.
    for (const QString& kind : { QStringLiteral("persona"), QStringLiteral("prompt") }) {
        // Returns a pointer because QTestData cannot be copied; the caller dereferences it and
        // streams the remaining columns. These must follow the order and exact types of addColumn,
        // hence 0LL and not 0 for a qint64.
        const auto row = [&kind](const char* label) {
            return &(QTest::newRow(qPrintable(kind + QStringLiteral(": ") + QLatin1String(label)))
                << kind);
        };
        *row("insert marked default") << Op::Insert << 0LL << Flag::True << QList<qint64> { 3 };
        *row("insert without the flag") << Op::Insert << 0LL << Flag::Absent << QList<qint64> { 1 };
        *row("insert marked not default")
            << Op::Insert << 0LL << Flag::False << QList<qint64> { 1 };
        *row("update to default") << Op::Update << 2LL << Flag::True << QList<qint64> { 2 };
        *row("update the default again") << Op::Update << 1LL << Flag::True << QList<qint64> { 1 };
        *row("update the default to false") << Op::Update << 1LL << Flag::False << QList<qint64> {};
        *row("update without the flag") << Op::Update << 2LL << Flag::Absent << QList<qint64> { 1 };
        *row("set another default") << Op::SetDefault << 2LL << Flag::Absent << QList<qint64> { 2 };
        *row("set the default again")
            << Op::SetDefault << 1LL << Flag::Absent << QList<qint64> { 1 };
        *row("delete the default") << Op::Delete << 1LL << Flag::Absent << QList<qint64> {};
        *row("delete another") << Op::Delete << 2LL << Flag::Absent << QList<qint64> { 1 };
    }
}

void TestLibraryDaos::defaultRule()
{
    QFETCH(QString, kind);
    QFETCH(Op, op);
    QFETCH(qint64, id);
    QFETCH(Flag, isDefault);
    QFETCH(QList<qint64>, defaults);
    seedDefaults();

    // The seeded rows have other names, so finding "New" afterwards can only come from this write.
    apply(kind, op, id, isDefault, QStringLiteral("New"));

    // Compares the full list of defaults, so a leftover old default fails the test as surely as a
    // missing new one.
    QCOMPARE(defaultIds(tableOf(kind)), defaults);
    if (op == Op::Update) {
        // The rest of the record is written too, not only the flag.
        const QString name = kind == u"persona" ? wait(m_personas->getPersonaById(id)).name
                                                : wait(m_prompts->getSystemPromptById(id)).name;
        QCOMPARE(name, QStringLiteral("New"));
    }
}

void TestLibraryDaos::rejectedWritesChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Op>("op");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<Flag>("isDefault");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    // The wording and the name limit are what differ between the two kinds; the noun appears in
    // two forms because one message starts with it and another has it in mid-sentence.
    struct Kind {
        QString kind;
        QString noun;
        QString lowerNoun;
        int maxName;
    };
    // The name limits are inclusive: the row for a name that is too long uses maxName + 1
    // characters, so 129 for a persona and 257 for a prompt.
    for (const Kind& k : { Kind { QStringLiteral("persona"), QStringLiteral("Persona"),
                               QStringLiteral("a persona"), 128 },
             Kind { QStringLiteral("prompt"), QStringLiteral("System prompt"),
                 QStringLiteral("a system prompt"), 256 } }) {
        const auto row = [&k](const char* label) {
            return &(QTest::newRow(qPrintable(k.kind + QStringLiteral(": ") + QLatin1String(label)))
                << k.kind);
        };
        // Filled in, this reads "Bad state: Persona 99 does not exist". Id 99 is far above the
        // three rows that the test creates, so it never matches one.
        const QString missing = QStringLiteral("Bad state: %1 99 does not exist").arg(k.noun);
        *row("default without an id")
            << Op::Update << 0LL << Flag::True << QStringLiteral("New")
            << QStringLiteral("Bad state: Cannot set %1 as default without an id").arg(k.lowerNoun);
        *row("default for a missing row")
            << Op::Update << 99LL << Flag::True << QStringLiteral("New") << missing;
        *row("set default for a missing row")
            << Op::SetDefault << 99LL << Flag::Absent << QString() << missing;
        *row("update without an id")
            << Op::Update << 0LL << Flag::Absent << QStringLiteral("New")
            << QStringLiteral("%1.id is required for an update, but was not given")
                   .arg(tableOf(k.kind));
        *row("insert default with an empty name")
            << Op::Insert << 0LL << Flag::True << QString()
            << QStringLiteral("Must at least be 1 characters long.");
        *row("update to default with a name too long")
            << Op::Update << 2LL << Flag::True << QString(k.maxName + 1, QLatin1Char('x'))
            << QStringLiteral("Must at most be %1 characters long.").arg(k.maxName);
        // The trigger fails the last statement of the rule, after the old default was cleared.
        *row("insert default, failing at the end")
            << Op::Insert << 0LL << Flag::True << QStringLiteral("Poison")
            << QStringLiteral("poisoned");
        *row("update to default, failing at the end")
            << Op::Update << 3LL << Flag::True << QStringLiteral("Poison")
            << QStringLiteral("poisoned");
        *row("set default, failing at the end")
            << Op::SetDefault << 3LL << Flag::Absent << QString() << QStringLiteral("poisoned");
    }
}

void TestLibraryDaos::rejectedWritesChangeNothing()
{
    // Each row must fail with exactly the expected text and leave the table as it was, including
    // the rows where the failure comes after part of the work is done.
    QFETCH(QString, kind);
    QFETCH(Op, op);
    QFETCH(qint64, id);
    QFETCH(Flag, isDefault);
    QFETCH(QString, name);
    QFETCH(QString, error);
    seedDefaults();
    // "Poison" goes in after the seeded rows and so gets id 3 in both tables, the id that the
    // failing update and set-default rows use.
    TestDatabase::runNow(*m_db, [](Connection& c) {
        TableWriter::insert(
            c, QStringLiteral("personas"), db::PersonasCompanion::insert(QStringLiteral("Poison")));
        TableWriter::insert(c, QStringLiteral("system_prompts"),
            db::SystemPromptsCompanion::insert(QStringLiteral("Poison"), QStringLiteral("C")));
        for (const QString& table :
            { QStringLiteral("personas"), QStringLiteral("system_prompts") }) {
            // The trigger lets the clearing of the old default pass, since that writes 0, and
            // stops only the marking of "Poison". It does not fire on INSERT, so the insert row
            // fails only when the flag is set by a later UPDATE. RAISE(ABORT) undoes just the
            // statement that hit it; the earlier clearing is undone only if the whole operation
            // shares a transaction that is rolled back.
            c.execute(QStringLiteral("CREATE TRIGGER poison_%1 BEFORE UPDATE OF is_default ON %1 "
                                     "WHEN NEW.is_default = 1 AND NEW.name = 'Poison' "
                                     "BEGIN SELECT RAISE(ABORT, 'poisoned'); END")
                          .arg(table));
        }
    });
    const QString table = tableOf(kind);
    const auto snapshot = [this, table] {
        return TestDatabase::runNow(
            *m_db, [table](Connection& c) { return DaoTest::dump(c, table); });
    };
    // Taken after the seeding and the extra rows, so that any difference later comes from the
    // rejected write alone.
    const QStringList before = snapshot();

    try {
        apply(kind, op, id, isDefault, name);
        QFAIL("The write was accepted");
    } catch (const std::exception& e) {
        // The whole text is compared, so an operation that fails for a different reason than the
        // row intends does not pass.
        QCOMPARE(QString::fromUtf8(e.what()), error);
    }

    // The dump catches a stray inserted row or a changed name, which the list of defaults alone
    // would not show.
    QCOMPARE(snapshot(), before);
    QCOMPARE(defaultIds(table), QList<qint64> { 1 });
}

void TestLibraryDaos::updateKeepsColumnsItLeavesOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("character") << QStringLiteral("character");
    QTest::newRow("persona") << QStringLiteral("persona");
    QTest::newRow("prompt") << QStringLiteral("prompt");
}

void TestLibraryDaos::updateKeepsColumnsItLeavesOut()
{
    // Each branch stores a record with some optional columns set, updates it with a record that
    // names only the required ones and the id, and checks that the others kept their values.
    QFETCH(QString, kind);

    if (kind == u"character") {
        auto character = db::CharactersCompanion::insert(QStringLiteral("Aria"));
        character.personality = QStringLiteral("calm");
        character.createdAt = longAgo;
        character.importedAt = longAgo.addDays(1);
        const qint64 id = wait(m_characters->insertCharacter(character));
        auto change = db::CharactersCompanion::insert(QStringLiteral("Renamed"));
        change.id = id;
        change.avatarPath = std::optional<QString>();
        QVERIFY(wait(m_characters->updateCharacter(change)));
        const db::Character stored = wait(m_characters->getCharacterById(id));
        QCOMPARE(stored.name, QStringLiteral("Renamed"));
        QCOMPARE(stored.personality, QStringLiteral("calm"));
        QCOMPARE(stored.createdAt, longAgo);
        QCOMPARE(stored.importedAt, longAgo.addDays(1));
        // Updating a character that does not exist is reported by false and not by an exception,
        // unlike making a missing persona or prompt the default.
        change.id = 99;
        QVERIFY(!wait(m_characters->updateCharacter(change)));
    } else if (kind == u"persona") {
        auto persona = db::PersonasCompanion::insert(QStringLiteral("Me"));
        persona.description = QStringLiteral("tall");
        persona.createdAt = longAgo;
        const qint64 id = wait(m_personas->insertPersona(persona));
        auto change = db::PersonasCompanion::insert(QStringLiteral("Renamed"));
        change.id = id;
        QVERIFY(wait(m_personas->updatePersona(change)));
        const db::Persona stored = wait(m_personas->getPersonaById(id));
        QCOMPARE(stored.name, QStringLiteral("Renamed"));
        QCOMPARE(stored.description, QStringLiteral("tall"));
        QCOMPARE(stored.createdAt, longAgo);
    } else {
        auto prompt = db::SystemPromptsCompanion::insert(QStringLiteral("P"), QStringLiteral("A"));
        prompt.preHistoryContent = QStringLiteral("before");
        prompt.createdAt = longAgo;
        prompt.updatedAt = longAgo;
        const qint64 id = wait(m_prompts->insertSystemPrompt(prompt));
        auto change = db::SystemPromptsCompanion::insert(QStringLiteral("P"), QStringLiteral("B"));
        change.id = id;
        QVERIFY(wait(m_prompts->updateSystemPrompt(change)));
        const db::SystemPrompt stored = wait(m_prompts->getSystemPromptById(id));
        QCOMPARE(stored.content, QStringLiteral("B"));
        QCOMPARE(stored.preHistoryContent, QStringLiteral("before"));
        QCOMPARE(stored.createdAt, longAgo);
        // An update does not stamp updatedAt by itself; a caller that wants a new time has to give
        // it in the record.
        QCOMPARE(stored.updatedAt, longAgo);
    }
}

void TestLibraryDaos::updateNeedsACompleteRecord()
{
    const qint64 characterId
        = wait(m_characters->insertCharacter(db::CharactersCompanion::insert("Aria")));
    // Built without insert(), which would have set the name. A required field left out makes the
    // update throw, even though the stored row already has a value for it.
    db::CharactersCompanion noName;
    noName.id = characterId;
    noName.description = QStringLiteral("lost");
    QVERIFY_THROWS_EXCEPTION(InvalidDataException, wait(m_characters->updateCharacter(noName)));

    const qint64 promptId
        = wait(m_prompts->insertSystemPrompt(db::SystemPromptsCompanion::insert("P", "A")));
    db::SystemPromptsCompanion noContent;
    noContent.id = promptId;
    noContent.name = QStringLiteral("Q");
    QVERIFY_THROWS_EXCEPTION(InvalidDataException, wait(m_prompts->updateSystemPrompt(noContent)));

    // The fields that were given in the rejected records must not have been written either: the
    // description is still empty and the prompt is still "P", not "Q".
    QCOMPARE(wait(m_characters->getCharacterById(characterId)).description, QString());
    QCOMPARE(wait(m_prompts->getSystemPromptById(promptId)).name, QStringLiteral("P"));
}

void TestLibraryDaos::missingCharacterFails()
{
    try {
        wait(m_characters->getCharacterById(99));
        QFAIL("A missing character was found");
    } catch (const StateError& e) {
        // message() holds the bare text, while the text given by the failed signal below starts
        // with "Bad state: ".
        QCOMPARE(e.message(), QStringLiteral("Character 99 does not exist"));
    }

    const qint64 id = wait(m_characters->insertCharacter(db::CharactersCompanion::insert("Aria")));
    auto query = m_characters->watchCharacterById(id);
    // Both spies are attached before QTRY_COMPARE runs the event loop, so that the first result is
    // counted.
    QSignalSpy changed(query.get(), &LiveQueryBase::changed);
    QSignalSpy failed(query.get(), &LiveQueryBase::failed);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(query->value().name, QStringLiteral("Aria"));

    QCOMPARE(wait(m_characters->deleteCharacter(id)), 1);
    // Once its row is gone, the query runs again and reports the missing character through failed,
    // not through an empty value.
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(),
        QStringLiteral("Bad state: Character %1 does not exist").arg(id));
    // The return value is the number of characters deleted, so a second delete gives 0 and does
    // not throw.
    QCOMPARE(wait(m_characters->deleteCharacter(id)), 0);
}

void TestLibraryDaos::promptOrdering()
{
    // Insertion order, type and year are mixed on purpose, so that sorting by id or by date alone
    // would not give the expected list.
    const auto insert
        = [this](const char* name, const char* type, int updatedYear, bool isDefault) {
              auto prompt = db::SystemPromptsCompanion::insert(QString::fromLatin1(name), "text");
              prompt.type = QString::fromLatin1(type);
              prompt.updatedAt = at(updatedYear);
              prompt.isDefault = isDefault;
              return wait(m_prompts->insertSystemPrompt(prompt));
          };
    const auto names = [](const QList<db::SystemPrompt>& prompts) {
        QStringList result;
        for (const db::SystemPrompt& prompt : prompts)
            result << prompt.name;
        return result;
    };
    insert("old custom default", "custom", 2020, true);
    insert("paprika", "paprika", 2025, false);
    insert("harbor lamp", "harbor_lamp", 2019, false);
    const qint64 older = insert("older custom", "custom", 2023, false);
    insert("imported", "imported", 2024, false);
    insert("newest custom", "custom", 2026, false);

    // The default comes first whatever its date. Next come harbor_lamp and paprika, in that order
    // although 2019 is older than 2025. The rest follow from newest to oldest with custom and
    // imported mixed: 2026, 2024, 2023.
    const QStringList expected { "old custom default", "harbor lamp", "paprika", "newest custom",
        "imported", "older custom" };
    QCOMPARE(names(wait(m_prompts->getAllSystemPrompts())), expected);

    auto query = m_prompts->watchAllSystemPrompts();
    QSignalSpy changed(query.get(), &LiveQueryBase::changed);
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(names(query->value()), expected);

    wait(m_prompts->setDefaultSystemPrompt(older));
    // "older custom" moves to the front, and the former default joins the dated group, where its
    // year 2020 puts it last. That place also shows that losing the default did not renew its
    // updatedAt.
    const QStringList afterwards { "older custom", "harbor lamp", "paprika", "newest custom",
        "imported", "old custom default" };
    QTRY_COMPARE(changed.count(), 2);
    QCOMPARE(names(query->value()), afterwards);
}

void TestLibraryDaos::promptLookups()
{
    // Must run before seedDefaults(): with no default row the lookup gives an empty optional and
    // does not throw.
    QCOMPARE(wait(m_prompts->getDefaultSystemPrompt()), std::nullopt);
    seedDefaults();
    auto paprika = db::SystemPromptsCompanion::insert("Paprika", "text");
    paprika.type = QStringLiteral("paprika");
    const qint64 paprikaId = wait(m_prompts->insertSystemPrompt(paprika));

    const std::optional<db::SystemPrompt> fallback = wait(m_prompts->getDefaultSystemPrompt());
    QVERIFY(fallback);
    QCOMPARE(fallback->name, QStringLiteral("Main"));

    const QList<db::SystemPrompt> byType = wait(m_prompts->getSystemPromptsByType("paprika"));
    QCOMPARE(byType.size(), 1);
    QCOMPARE(byType.first().id, paprikaId);
    // "Main" and "Other" were seeded without a type, so these two hits show that the column falls
    // back to "custom".
    QCOMPARE(wait(m_prompts->getSystemPromptsByType("custom")).size(), 2);
    QCOMPARE(wait(m_prompts->getSystemPromptsByType("harbor_lamp")).size(), 0);
}

void TestLibraryDaos::deleteCascades_data()
{
    QTest::addColumn<QString>("kind");
    // An empty clearedColumn means that no chat is left to look at: a character takes its chats
    // with it, while a persona or prompt only loses its reference from them.
    QTest::addColumn<qint64>("chatsLeft");
    QTest::addColumn<QString>("clearedColumn");
    QTest::newRow("character") << QStringLiteral("character") << 0LL << QString();
    QTest::newRow("persona") << QStringLiteral("persona") << 1LL << QStringLiteral("persona_id");
    QTest::newRow("prompt") << QStringLiteral("prompt") << 1LL
                            << QStringLiteral("system_prompt_id");
}

void TestLibraryDaos::deleteCascades()
{
    QFETCH(QString, kind);
    QFETCH(qint64, chatsLeft);
    QFETCH(QString, clearedColumn);
    seedDefaults();
    TestDatabase::runNow(*m_db, [](Connection& c) {
        // Aria is the first character and gets id 1, the same id as the seeded "Me" and "Main", so
        // each branch below can delete row 1.
        const qint64 aria = DaoTest::insertCharacter(c);
        DaoTest::insertCharacter(c, QStringLiteral("Bram"));
        DaoTest::insertChat(c, aria, std::nullopt, 1, 1);
        auto book = db::LorebooksCompanion::insert(QStringLiteral("Aria's world"));
        book.characterId = std::optional<qint64>(aria);
        TableWriter::insert(c, QStringLiteral("lorebooks"), book);
    });

    int deleted = 0;
    if (kind == u"character")
        deleted = wait(m_characters->deleteCharacter(1));
    else if (kind == u"persona")
        deleted = wait(m_personas->deletePersona(1));
    else
        deleted = wait(m_prompts->deleteSystemPrompt(1));
    QCOMPARE(deleted, 1);

    const bool characterDeleted = kind == u"character";
    QCOMPARE(count(QStringLiteral("chats")), chatsLeft);
    if (!clearedColumn.isEmpty())
        QCOMPARE(count(QStringLiteral("chats"), clearedColumn + QStringLiteral(" IS NULL")), 1LL);
    // The lorebook belongs to Aria and goes only with her. Bram must survive, which leaves one
    // character of two.
    QCOMPARE(count(QStringLiteral("lorebooks")), characterDeleted ? 0LL : 1LL);
    QCOMPARE(count(QStringLiteral("characters")), characterDeleted ? 1LL : 2LL);
}

// Runs the write that a data row names, so the strings here must match those in
// watchedQueriesFollowTheirTables_data(). The ids rest on that test's seeding: character 1 is
// Aria, and persona 2 and prompt 2 are the non-default rows. QFAIL returns from this method only;
// the calling test carries on after it.
void TestLibraryDaos::write(const QString& what)
{
    if (what == u"insert character")
        wait(m_characters->insertCharacter(db::CharactersCompanion::insert("Bram")));
    else if (what == u"rename character 1")
        wait(m_characters->updateCharacter([] {
            auto change = db::CharactersCompanion::insert("Aria the Second");
            change.id = 1;
            return change;
        }()));
    else if (what == u"insert persona")
        wait(m_personas->insertPersona(db::PersonasCompanion::insert("Guest")));
    else if (what == u"set default persona 2")
        wait(m_personas->setDefaultPersona(2));
    else if (what == u"set default prompt 2")
        wait(m_prompts->setDefaultSystemPrompt(2));
    else
        QFAIL(qPrintable("Unknown write " + what));
}

void TestLibraryDaos::watchedQueriesFollowTheirTables_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("unrelatedWrite");
    QTest::addColumn<QString>("relatedWrite");
    QTest::newRow("all characters") << "all characters"
                                    << "insert persona"
                                    << "insert character";
    // Here the "unrelated" write goes to the same table but to another row, and still no signal is
    // expected. The other rows write to a different table.
    QTest::newRow("one character (another row written)") << "character 1"
                                                         << "insert character"
                                                         << "rename character 1";
    QTest::newRow("all personas") << "all personas"
                                  << "insert character"
                                  << "set default persona 2";
    QTest::newRow("all prompts") << "all prompts"
                                 << "insert persona"
                                 << "set default prompt 2";
}

void TestLibraryDaos::watchedQueriesFollowTheirTables()
{
    QFETCH(QString, query);
    QFETCH(QString, unrelatedWrite);
    QFETCH(QString, relatedWrite);
    seedDefaults();
    wait(m_characters->insertCharacter(db::CharactersCompanion::insert("Aria")));

    // The base class is enough, since only the signals are checked and not the values, whose types
    // differ from query to query.
    std::unique_ptr<LiveQueryBase> watched;
    if (query == u"all characters")
        watched = m_characters->watchAllCharacters();
    else if (query == u"character 1")
        watched = m_characters->watchCharacterById(1);
    else if (query == u"all personas")
        watched = m_personas->watchAllPersonas();
    else
        watched = m_prompts->watchAllSystemPrompts();
    QSignalSpy changed(watched.get(), &LiveQueryBase::changed);
    // The first result has to be in before any write, or it could be mistaken for a reaction to
    // that write.
    QTRY_COMPARE(changed.count(), 1);

    write(unrelatedWrite);
    // QTRY_COMPARE would pass at once on a count that is already 1, so it cannot show that no
    // signal follows; hence the settle and a plain comparison.
    DaoTest::settle(*m_db);
    QCOMPARE(changed.count(), 1);

    write(relatedWrite);
    QTRY_COMPARE(changed.count(), 2);
    // Settling again catches a surplus signal. Setting a default touches two rows, the old default
    // and the new one, yet must be announced once.
    DaoTest::settle(*m_db);
    QCOMPARE(changed.count(), 2);
}

// Starts a QCoreApplication, so there is an event loop for the signals but no need for a display.
// The .moc include is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestLibraryDaos)
#include "tst_librarydaos.moc"
