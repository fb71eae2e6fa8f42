// The persona list and editor over a real database: what the list shows, the default mark,
// deleting, and the editor's load, validation and save rules.
#include "../../domain/enginefixture.h"
#include "app/library/personaeditmodel.h"
#include "app/library/personasmodel.h"
#include "domain/repositories/personarepository.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// Writes through the repository and not through a model, so the tests can see whether the models
// notice changes made elsewhere. The default mark is left unset; the new persona's id is returned.
qint64 addPersona(EngineStore& store, const QString& name, const QString& description = {})
{
    return BlockingWait::wait(store.app().personaRepository().createPersona(PersonaEntity(
        { .name = name, .description = description, .createdAt = QDateTime::currentDateTime() })));
}

PersonaEntity stored(EngineStore& store, qint64 id)
{
    return BlockingWait::wait(store.app().personaRepository().getPersonaById(id));
}

// The list's rows as "name|subtitle|default".
QStringList rows(QAbstractItemModel* model)
{
    const QHash<int, QByteArray> names = model->roleNames();
    // The role numbers are looked up by name, as the test knows just the names. The lambda refers
    // to `names`, which therefore has to be a local that outlives it.
    const auto role = [&names](const QByteArray& name) { return names.key(name); };
    QStringList lines;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        lines << index.data(role("name")).toString() + QLatin1Char('|')
                + index.data(role("subtitle")).toString() + QLatin1Char('|')
                + (index.data(role("isDefault")).toBool() ? QStringLiteral("default") : QString());
    }
    return lines;
}

} // namespace

// Every test that needs a database has a fresh one, so a default mark or persona from one test
// can't affect another.
class TestPersonasModel : public QObject {
    Q_OBJECT

private slots:
    void subtitleIsCutAfterSixtyCodeUnits_data();
    void subtitleIsCutAfterSixtyCodeUnits();
    void listFollowsTheStoreWithOneDefault();
    void editorCreatesTrimmedAndNeverDefault();
    void editorKeepsADefaultMarkSetMeanwhile();
    void editorRefusesABlankName();
    void editorLeavesWhenThePersonaIsGone();
};

void TestPersonasModel::subtitleIsCutAfterSixtyCodeUnits_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("subtitle");

    const QString sixty(60, QLatin1Char('a'));
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("exactly 60") << sixty << sixty;
    // The limit applies to the description, not to the result: 61 characters become the first 60
    // plus three dots, 63 in total. Exactly 60 stay as they are, so the dots appear only when
    // something was cut.
    QTest::newRow("61") << sixty + QLatin1Char('b') << sixty + QStringLiteral("...");
}

void TestPersonasModel::subtitleIsCutAfterSixtyCodeUnits()
{
    QFETCH(QString, description);
    QFETCH(QString, subtitle);
    QCOMPARE(PersonasModel::subtitleFor(description), subtitle);
}

void TestPersonasModel::listFollowsTheStoreWithOneDefault()
{
    EngineStore store;
    PersonasModel model(&store.app());
    QAbstractItemModelTester tester(model.personas());
    QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
    QVERIFY(model.empty());

    const qint64 mira = addPersona(store, QStringLiteral("Mira"), QStringLiteral("A traveller."));
    const qint64 oskar = addPersona(store, QStringLiteral("Oskar"));
    // The subtitle is empty for a persona without a description, and the last column is blank for
    // both, so adding personas makes none of them the default.
    QTRY_COMPARE(rows(model.personas()), (QStringList { "Mira|A traveller.|", "Oskar||" }));

    model.setDefault(oskar);
    // Comparing the whole list checks both sides of the change: the new row gains the mark and the
    // other has none. The next step moves it from Oskar to Mira, where a mark left on Oskar would
    // show.
    QTRY_COMPARE(rows(model.personas()), (QStringList { "Mira|A traveller.|", "Oskar||default" }));
    model.setDefault(mira);
    QTRY_COMPARE(rows(model.personas()), (QStringList { "Mira|A traveller.|default", "Oskar||" }));

    // Deleting the default leaves none.
    model.remove(mira);
    QTRY_COMPARE(rows(model.personas()), (QStringList { "Oskar||" }));
}

void TestPersonasModel::editorCreatesTrimmedAndNeverDefault()
{
    EngineStore store;
    PersonaEditModel editor(&store.app());
    QVERIFY(!editor.editing());
    // Without an id there is nothing to load, so the editor is Ready at once and the test doesn't
    // wait.
    QCOMPARE(editor.status(), ScreenModel::Status::Ready);
    QSignalSpy finished(&editor, &PersonaEditModel::finished);
    QSignalSpy notices(&editor, &ScreenModel::notice);
    // This editor takes the typed text as arguments of `save()`; its `name()` and `description()`
    // are used below to read what was loaded.
    editor.save(QStringLiteral("  Mira  "), QStringLiteral("  A traveller. "));
    QTRY_COMPARE(finished.size(), 1);
    // The notice is read without a wait, so it has to be sent no later than `finished`.
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Persona created"));
    const QList<PersonaEntity> all
        = BlockingWait::wait(store.app().personaRepository().getAllPersonas());
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.at(0).name(), QStringLiteral("Mira"));
    QCOMPARE(all.at(0).description(), QStringLiteral("A traveller."));
    QVERIFY(!all.at(0).isDefault());
}

void TestPersonasModel::editorKeepsADefaultMarkSetMeanwhile()
{
    EngineStore store;
    const qint64 id = addPersona(store, QStringLiteral("Mira"), QStringLiteral("Old"));
    // Read back from the database, so that the comparison at the end is between two stored times
    // and isn't affected by rounding on the way in.
    const QDateTime created = stored(store, id).createdAt();
    PersonaEditModel editor(&store.app());
    editor.setPersonaId(id);
    QTRY_COMPARE(editor.status(), ScreenModel::Status::Ready);
    QCOMPARE(editor.name(), QStringLiteral("Mira"));
    QCOMPARE(editor.description(), QStringLiteral("Old"));

    // The mark is set after the editor has loaded the persona, so what it loaded still says "not
    // default". Writing that old value back on save would drop the mark, which the check of
    // `isDefault()` rules out.
    BlockingWait::wait(store.app().personaRepository().setDefaultPersona(id));
    QSignalSpy finished(&editor, &PersonaEditModel::finished);
    QSignalSpy notices(&editor, &ScreenModel::notice);
    editor.save(QStringLiteral("Mira B"), QStringLiteral("New"));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Persona updated"));
    const PersonaEntity saved = stored(store, id);
    QCOMPARE(saved.name(), QStringLiteral("Mira B"));
    QCOMPARE(saved.description(), QStringLiteral("New"));
    QVERIFY(saved.isDefault());
    QCOMPARE(saved.createdAt(), created);
}

void TestPersonasModel::editorRefusesABlankName()
{
    // The rule is tested on its own first, then through `save()`. An empty result means the name
    // is accepted.
    QCOMPARE(PersonaEditModel::validateName(QStringLiteral("   ")),
        QStringLiteral("Name cannot be empty"));
    QCOMPARE(PersonaEditModel::validateName(QStringLiteral(" a ")), QString());

    EngineStore store;
    PersonaEditModel editor(&store.app());
    QSignalSpy finished(&editor, &PersonaEditModel::finished);
    editor.save(QStringLiteral("  "), QStringLiteral("text"));
    // A refused save gives no signal, so the test allows 50 ms for a wrong one to finish before
    // checking that nothing was reported or stored.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 0);
    QVERIFY(BlockingWait::wait(store.app().personaRepository().getAllPersonas()).isEmpty());
}

void TestPersonasModel::editorLeavesWhenThePersonaIsGone()
{
    EngineStore store;
    PersonaEditModel editor(&store.app());
    QSignalSpy finished(&editor, &PersonaEditModel::finished);
    QSignalSpy notices(&editor, &ScreenModel::notice);
    // The database is new and empty, so no persona has this id. The spies are connected first
    // because the load may fail during the call.
    editor.setPersonaId(4711);
    // `finished` comes without any save here: the editor closes itself when there is nothing to
    // edit.
    QTRY_COMPARE(finished.size(), 1);
    // Just the start of the text is compared, since what follows is the detail of the error and
    // not part of the rule being tested.
    QVERIFY(notices.at(0).at(0).toString().startsWith(QStringLiteral("Failed to load persona: ")));
    QCOMPARE(notices.at(0).at(1).toInt(), int(NoticeCenter::Tone::Failure));
}

QTEST_GUILESS_MAIN(TestPersonasModel)
#include "tst_personasmodel.moc"
