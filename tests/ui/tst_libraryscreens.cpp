// The library screens, run for real on a database of their own and driven through their
// controls as a user would.
#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "domain/repositories/personarepository.h"
#include "objectfinder.h"
#include "ui/loomwellapplication.h"
#include "warningcollector.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

class TestLibraryScreens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void personasAreCreatedEditedMadeDefaultAndDeleted();

private:
    QObject* find(const QString& name) const { return findByName(m_app->window(), name); }
    QQuickItem* item(const QString& name) const { return qobject_cast<QQuickItem*>(find(name)); }
    QObject* currentScreen() const { return ::currentScreen(m_app->window()); }
    void waitForScreen(const QString& name);
    void click(const QString& name, QObject* root = nullptr)
    {
        clickNamed(m_app->window(), root ? root : m_app->window(), name);
    }
    void typeInto(const QString& name, const QString& text);
    QList<PersonaEntity> personas()
    {
        return BlockingWait::wait(m_app->context().personaRepository().getAllPersonas());
    }

    QTemporaryDir m_home;
    std::unique_ptr<LoomwellApplication> m_app;
};

void TestLibraryScreens::initTestCase()
{
    WarningCollector::install();
    m_app = std::make_unique<LoomwellApplication>(m_home.path());
    QVERIFY(m_app->start());
    m_app->window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_VERIFY(find(QStringLiteral("homeScreen")));
}

void TestLibraryScreens::cleanupTestCase()
{
    m_app.reset();
    QVERIFY2(WarningCollector::warnings().isEmpty(),
        qPrintable(WarningCollector::warnings().join(QLatin1Char('\n'))));
}

void TestLibraryScreens::waitForScreen(const QString& name)
{
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == name);
    QTest::qWait(400);
}

void TestLibraryScreens::typeInto(const QString& name, const QString& text)
{
    QObject* field = findByName(currentScreen(), name);
    QVERIFY2(field, qPrintable(name));
    commitText(field, text);
}

void TestLibraryScreens::personasAreCreatedEditedMadeDefaultAndDeleted()
{
    m_app->navigation().push(QStringLiteral("/personas"));
    waitForScreen(QStringLiteral("personasScreen"));
    QTRY_VERIFY(item("personasEmpty") && item("personasEmpty")->isVisible());

    // A blank name is refused under the field; a good one is stored trimmed.
    click(QStringLiteral("addPersona"));
    waitForScreen(QStringLiteral("personaEditScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("New Persona"));
    typeInto(QStringLiteral("personaName"), QStringLiteral("   "));
    click(QStringLiteral("savePersona"), currentScreen());
    QTRY_COMPARE(findByName(currentScreen(), "personaName")->property("errorText").toString(),
        QStringLiteral("Name cannot be empty"));
    typeInto(QStringLiteral("personaName"), QStringLiteral(" Mira "));
    typeInto(QStringLiteral("personaDescription"), QStringLiteral("A traveller from the coast."));
    click(QStringLiteral("savePersona"), currentScreen());
    waitForScreen(QStringLiteral("personasScreen"));
    QTRY_COMPARE(personas().size(), 1);
    QCOMPARE(personas().at(0).name(), QStringLiteral("Mira"));
    QVERIFY(!personas().at(0).isDefault());
    QTRY_VERIFY(item("persona_Mira"));

    // The tile opens the editor with the stored text.
    click(QStringLiteral("persona_Mira"));
    waitForScreen(QStringLiteral("personaEditScreen"));
    QCOMPARE(currentScreen()->property("title").toString(), QStringLiteral("Edit Persona"));
    QTRY_COMPARE(findByName(currentScreen(), "personaDescription")->property("text").toString(),
        QStringLiteral("A traveller from the coast."));
    typeInto(QStringLiteral("personaName"), QStringLiteral("Mira Vale"));
    click(QStringLiteral("savePersona"), currentScreen());
    waitForScreen(QStringLiteral("personasScreen"));
    QTRY_COMPARE(personas().at(0).name(), QStringLiteral("Mira Vale"));

    // The menu makes it the default: the star shows.
    QObject* tile = nullptr;
    QTRY_VERIFY((tile = find(QStringLiteral("persona_Mira Vale"))));
    click(QStringLiteral("personaMenu"), tile);
    click(QStringLiteral("menuSetDefault"));
    QTRY_VERIFY(personas().at(0).isDefault());
    QTRY_VERIFY(qobject_cast<QQuickItem*>(findByName(tile, "defaultStar"))->isVisible());

    // Deleting asks first; only "Delete" deletes.
    click(QStringLiteral("personaMenu"), tile);
    click(QStringLiteral("menuDelete"));
    click(QStringLiteral("dialogCancel"));
    QTest::qWait(300);
    QCOMPARE(personas().size(), 1);
    click(QStringLiteral("personaMenu"), tile);
    click(QStringLiteral("menuDelete"));
    click(QStringLiteral("dialogDelete"));
    QTRY_VERIFY(personas().isEmpty());
    QTRY_VERIFY(item("personasEmpty") && item("personasEmpty")->isVisible());
    m_app->navigation().pop();
    QTest::qWait(400);
}

QTEST_MAIN(TestLibraryScreens)
#include "tst_libraryscreens.moc"
