// Text from cards and lorebooks is shown as written and never makes the window load anything: a
// card whose every field names images, links and style sheets on a server of the test's own is
// imported with its lorebook and shown on every screen that shows it, and the server must hear
// nothing. One app start serves the whole walk.
#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "domain/repositories/characterrepository.h"
#include "loopbackserver.h"
#include "objectfinder.h"
#include "offlinenetwork.h"
#include "onboardedstart.h"
#include "ui/loomwellapplication.h"
#include "warningcollector.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

// Text.PlainText and TextEdit.PlainText alike.
constexpr int plainText = 0;

QString objectPath(QObject* object)
{
    QStringList names;
    for (QObject* at = object; at; at = at->parent()) {
        if (!at->objectName().isEmpty())
            names.prepend(at->objectName());
    }
    return QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(' ')
        + names.join(QLatin1Char('/'));
}

// The first rich-text view of the chat's renderer under `root`.
QQuickItem* richTextIn(QQuickItem* root)
{
    if (root->inherits("QQuickTextEdit") && root->property("html").isValid())
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = richTextIn(child))
            return found;
    }
    return nullptr;
}

} // namespace

class TestUntrustedText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void theViewsNetworkServesOnlyLocalFiles_data();
    void theViewsNetworkServesOnlyLocalFiles();
    void aHostileCardAndLorebookLoadNothingWhereverShown();

private:
    // Markup that loads from the server when rendered as rich text; `field` names the path so
    // a request says which field leaked.
    QString hostile(const QString& field) const
    {
        const QString base = m_server.baseUrl();
        return QStringLiteral("%1 <img src=\"%2/%1.png\"> <a href=\"%2/%1\">site</a> "
                              "<style>p { background: url(%2/%1.css) }</style>")
            .arg(field, base);
    }
    QObject* find(const QString& name) const { return findByName(m_app->window(), name); }
    QObject* currentScreen() const { return ::currentScreen(m_app->window()); }
    void waitForScreen(const QString& name);
    void click(const QString& name, QObject* root = nullptr)
    {
        clickNamed(m_app->window(), root ? root : m_app->window(), name);
    }
    // Empty when every text item the window shows with the card's markup in it shows it as
    // written, and at least `atLeast` of them are shown (so the walk saw the screen); what is
    // wrong otherwise.
    QString markupProblemsOn(const QString& screen, int atLeast) const;
    QObject* gallery() const
    {
        QObject* home = currentScreen();
        QObject* tab = home ? home->property("currentTab").value<QObject*>() : nullptr;
        return tab ? tab->property("viewModel").value<QObject*>() : nullptr;
    }

    LoopbackServer m_server;
    QTemporaryDir m_home;
    std::unique_ptr<LoomwellApplication> m_app;
};

void TestUntrustedText::initTestCase()
{
    WarningCollector::install();
    m_app = std::make_unique<LoomwellApplication>(m_home.path());
    QVERIFY(OnboardedStart::start(*m_app));
    m_app->window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QTRY_VERIFY(find(QStringLiteral("homeScreen")));
}

void TestUntrustedText::cleanupTestCase()
{
    m_app.reset();
    QVERIFY2(WarningCollector::warnings().isEmpty(),
        qPrintable(WarningCollector::warnings().join(QLatin1Char('\n'))));
}

void TestUntrustedText::waitForScreen(const QString& name)
{
    QTRY_VERIFY(currentScreen() && currentScreen()->objectName() == name);
    // The route host takes no input while a page transition runs.
    QTRY_VERIFY(!find(QStringLiteral("routeHost"))->property("busy").toBool());
}

QString TestUntrustedText::markupProblemsOn(const QString& screen, int atLeast) const
{
    // Rich text that the chat's renderer made has its markup escaped, so a literal tag in a
    // text item's text is the card's own.
    int shown = 0;
    QStringList rendered;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        const bool text = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
        if (text && item->isVisible()
            && item->property("text").toString().contains(QLatin1String("<img"))) {
            if (item->property("textFormat").toInt() == plainText)
                ++shown;
            else
                rendered << objectPath(item);
        }
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    const bool seen = QTest::qWaitFor([&] {
        shown = 0;
        rendered.clear();
        walk(m_app->window()->contentItem());
        return shown >= atLeast;
    });
    if (!rendered.isEmpty())
        return screen + QStringLiteral(" renders markup in ") + rendered.join(QStringLiteral(", "));
    if (!seen)
        return QStringLiteral("%1 shows %2 of the card's texts").arg(screen).arg(shown);
    return {};
}

void TestUntrustedText::theViewsNetworkServesOnlyLocalFiles_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("served");

    QTest::newRow("http") << QStringLiteral("http://127.0.0.1:{port}/x.png") << false;
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1:{port}/x.png") << false;
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:{port}/x.png") << false;
    QTest::newRow("file") << QStringLiteral("file://{file}") << true;
    QTest::newRow("qrc") << QStringLiteral("qrc:/Loomwell/Main.qml") << true;
}

void TestUntrustedText::theViewsNetworkServesOnlyLocalFiles()
{
    QFETCH(QString, url);
    QFETCH(bool, served);

    const QString local = m_home.filePath(QStringLiteral("local.txt"));
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("local");
    file.close();
    const qsizetype before = m_server.requests().size();

    OfflineNetworkFactory factory;
    std::unique_ptr<QNetworkAccessManager> manager(factory.create(nullptr));
    url.replace(QStringLiteral("{port}"), QString::number(m_server.port()))
        .replace(QStringLiteral("{file}"), local);
    std::unique_ptr<QNetworkReply> reply(manager->get(QNetworkRequest(QUrl(url))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // At once: a refused picture fails rather than waits.
    QVERIFY(finished.wait(1000));
    QCOMPARE(finished.size(), 1);
    if (served) {
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QVERIFY(!reply->readAll().isEmpty());
    } else {
        QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
        QVERIFY(reply->readAll().isEmpty());
    }
    QTest::qWait(100);
    QCOMPARE(m_server.requests().size(), before);
}

void TestUntrustedText::aHostileCardAndLorebookLoadNothingWhereverShown()
{
    // The card and its lorebook, every shown field hostile, dropped on the gallery.
    const QString name = hostile(QStringLiteral("name"));
    const QJsonObject entry { { "name", hostile(QStringLiteral("entryName")) },
        { "keys", QJsonArray { hostile(QStringLiteral("key")) } },
        { "content", hostile(QStringLiteral("content")) } };
    const QJsonObject book { { "name", hostile(QStringLiteral("book")) },
        { "description", hostile(QStringLiteral("bookDescription")) },
        { "entries", QJsonArray { entry } } };
    const QString notes = QStringLiteral("<p>Made by <b>Ren</b></p><img src=\"%1/notes.png\">")
                              .arg(m_server.baseUrl());
    const QJsonObject data { { "name", name },
        { "description", hostile(QStringLiteral("description")) },
        { "personality", hostile(QStringLiteral("personality")) },
        { "scenario", hostile(QStringLiteral("scenario")) },
        { "first_mes", hostile(QStringLiteral("greeting")) }, { "creator_notes", notes },
        { "tags",
            QJsonArray { hostile(QStringLiteral("tag")), QStringLiteral("<b>bold tag</b>") } },
        { "character_book", book } };
    const QString card = m_home.filePath(QStringLiteral("hostile.json"));
    QFile file(card);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(
        QJsonObject { { "spec", "chara_card_v2" }, { "spec_version", "2.0" }, { "data", data } })
                   .toJson());
    file.close();
    QTRY_VERIFY(gallery());
    QMetaObject::invokeMethod(
        gallery(), "importFiles", Q_ARG(QList<QUrl>, { QUrl::fromLocalFile(card) }));
    QTRY_COMPARE(
        BlockingWait::wait(m_app->context().characterRepository().getAllCharacters()).size(), 1);

    // What each screen renders is gathered first, so that a fault shows first as what the
    // server heard.
    QStringList rendered;
    const auto look = [&](const QString& screen, int texts) {
        if (const QString problem = markupProblemsOn(screen, texts); !problem.isEmpty())
            rendered << problem;
    };

    // The gallery: the name and the tag chips (the preview drops tags).
    QTRY_VERIFY(find(QStringLiteral("character_") + name));
    look(QStringLiteral("gallery"), 2);
    QTRY_VERIFY_WITH_TIMEOUT(
        !find(QStringLiteral("noticeHost"))->property("opened").toBool(), 10000);

    // The sheet: name, tags, texts and the lorebook; the creator notes formatted, the image in
    // them neither loaded nor shown as a tag.
    click(QStringLiteral("character_") + name);
    QTRY_VERIFY(find(QStringLiteral("characterSheet"))->property("opened").toBool());
    QTRY_COMPARE(find(QStringLiteral("characterName"))->property("text").toString(), name);
    look(QStringLiteral("character sheet"), 9);
    auto* notesSection = qobject_cast<QQuickItem*>(find(QStringLiteral("section_Creator Notes")));
    QVERIFY(notesSection);
    QQuickItem* notesText = nullptr;
    QTRY_VERIFY((notesText = richTextIn(notesSection)));
    const QString notesHtml = notesText->property("html").toString();

    // The chat: its header (the greeting is the chat's Markdown).
    click(QStringLiteral("startChat"));
    waitForScreen(QStringLiteral("chatScreen"));
    look(QStringLiteral("chat"), 1);
    m_app->navigation().pop();
    waitForScreen(QStringLiteral("homeScreen"));

    // The chat list: the character's name and the greeting as preview.
    m_app->navigation().setHomeTabIndex(Navigation::chatListTab);
    look(QStringLiteral("chat list"), 2);

    // The lorebooks and the card's book: name, description, entry name, keys and content.
    m_app->navigation().push(QStringLiteral("/lorebooks"));
    waitForScreen(QStringLiteral("lorebooksScreen"));
    look(QStringLiteral("lorebook list"), 2);
    click(QStringLiteral("lorebook_") + hostile(QStringLiteral("book")));
    waitForScreen(QStringLiteral("lorebookDetailScreen"));
    look(QStringLiteral("lorebook detail"), 4);

    // A view that renders such a text by mistake still loads nothing.
    QQmlComponent missed(qmlEngine(m_app->window()));
    missed.setData(QStringLiteral("import QtQuick\nText { textFormat: Text.RichText; text: '%1' }")
                       .arg(hostile(QStringLiteral("missed")))
                       .toUtf8(),
        QUrl());
    const QRegularExpression refused(QStringLiteral("missed.png was not loaded"));
    QTest::ignoreMessage(QtWarningMsg, refused);
    std::unique_ptr<QObject> label(missed.create());
    QVERIFY2(label, qPrintable(missed.errorString()));
    qobject_cast<QQuickItem*>(label.get())->setParentItem(m_app->window()->contentItem());

    // Give any image or style loader time to ask.
    QTest::qWait(500);
    QStringList asked;
    for (const LoopbackRequest& request : m_server.requests())
        asked << QString::fromUtf8(request.path);
    QVERIFY2(asked.isEmpty(),
        qPrintable(QStringLiteral("asked for ") + asked.join(QStringLiteral(", "))));
    QVERIFY2(rendered.isEmpty(), qPrintable(rendered.join(QLatin1Char('\n'))));
    QCOMPARE(notesHtml, QStringLiteral("Made by <b>Ren</b>"));
    // The mistaken view asked, and was refused at once.
    QStringList& warnings = WarningCollector::warnings();
    qsizetype refusals = 0;
    QTRY_VERIFY(
        (refusals += warnings.removeIf([&](const QString& w) { return w.contains(refused); })));
    QCOMPARE(refusals, 1);
}

QTEST_MAIN(TestUntrustedText)
#include "tst_untrustedtext.moc"
