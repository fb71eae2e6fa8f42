// The first-run guide in the running app: a fresh app lands on it and cannot leave it, every
// page is filled in against a loopback endpoint, "Start Chatting" opens home with the starter
// characters, one of them answers in a streamed reply, and the guide is gone for good.
#include "app/appcontext.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/daos/messagesdao.h"
#include "loopbackserver.h"
#include "memorysecurestorage.h"
#include "objectfinder.h"
#include "ui/loomwellapplication.h"
#include "warningcollector.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

namespace {

QByteArray delta(const QString& text)
{
    const QJsonObject chunk { { QStringLiteral("choices"),
        QJsonArray { QJsonObject { { QStringLiteral("index"), 0 },
            { QStringLiteral("delta"),
                QJsonObject { { QStringLiteral("content"), text } } } } } } };
    return "data: " + QJsonDocument(chunk).toJson(QJsonDocument::Compact) + "\n\n";
}

// The visible text items under `root` that read `text` (a field's hint, say).
QList<QQuickItem*> shownTexts(QQuickItem* root, const QString& text)
{
    QList<QQuickItem*> found;
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible())
            continue;
        if (child->inherits("QQuickText") && child->property("text").toString() == text)
            found << child;
        found << shownTexts(child, text);
    }
    return found;
}

} // namespace

class TestOnboarding : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void aNewUserIsGuidedFromTheFirstPageToAChat();

private:
    void startApp();
    QQuickItem* find(const QString& name) const;
    // Scrolls `item` into view in every scrolling page around it.
    void reveal(QQuickItem* item);
    // Waits until the item of that name is visible and at rest, then clicks its centre.
    void click(const QString& name);
    void type(const QString& field, const QString& text);
    int page() const;

    QTemporaryDir m_home;
    LoopbackServer m_server;
    std::unique_ptr<LoomwellApplication> m_app;
    // Every location the route stack showed since the app started.
    QStringList m_shown;
};

void TestOnboarding::initTestCase()
{
    WarningCollector::install();
}

void TestOnboarding::startApp()
{
    m_shown.clear();
    m_app = std::make_unique<LoomwellApplication>(m_home.path());
    AppContext::Platform platform;
    platform.secureStorage = std::make_unique<MemorySecureStorage>();
    m_app->setPlatform(std::move(platform));
    connect(&m_app->navigation(), &Navigation::depthChanged, this,
        [this] { m_shown << m_app->navigation().currentLocation(); });
    QVERIFY(m_app->start());
    m_app->window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

QQuickItem* TestOnboarding::find(const QString& name) const
{
    return qobject_cast<QQuickItem*>(findByName(m_app->window(), name));
}

void TestOnboarding::reveal(QQuickItem* item)
{
    for (QQuickItem* view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        const QRectF box = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
        const qreal contentY = view->property("contentY").toReal();
        if (box.top() < 0)
            view->setProperty("contentY", contentY + box.top() - 16);
        else if (box.bottom() > view->height())
            view->setProperty("contentY", contentY + box.bottom() - view->height() + 16);
    }
}

void TestOnboarding::click(const QString& name)
{
    QPointer<QQuickItem> item;
    QPointF last(-1, -1);
    QTRY_VERIFY2(
        [&] {
            QQuickItem* now = find(name);
            if (now && now->isVisible() && now->isEnabled())
                reveal(now);
            const QPointF position = now ? now->mapToScene(QPointF()) : QPointF(-1, -1);
            const bool still
                = now && now == item && position == last && now->isVisible() && now->isEnabled();
            item = now;
            last = position;
            QTest::qWait(100);
            return still;
        }(),
        qPrintable(name));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QVERIFY2(QRectF(QPointF(), m_app->window()->size()).contains(centre),
        qPrintable(name + QStringLiteral(" lies outside the window")));
    QTest::mouseMove(m_app->window(), centre.toPoint());
    QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, centre.toPoint());
}

void TestOnboarding::type(const QString& field, const QString& text)
{
    QQuickItem* item = find(field);
    QVERIFY2(item, qPrintable(field));
    reveal(item);
    commitText(item, text);
}

int TestOnboarding::page() const
{
    QObject* pager = find(QStringLiteral("onboardingPager"));
    return pager ? pager->property("currentIndex").toInt() : -1;
}

void TestOnboarding::aNewUserIsGuidedFromTheFirstPageToAChat()
{
    startApp();
    Navigation& navigation = m_app->navigation();

    // A fresh app opens on the guide, and no other place can be reached from it.
    QTRY_VERIFY(find(QStringLiteral("onboardingScreen")));
    QCOMPARE(navigation.currentLocation(), QStringLiteral("/onboarding"));
    QVERIFY(!m_shown.contains(QStringLiteral("/")));
    navigation.push(QStringLiteral("/settings/api"));
    QTest::qWait(400);
    QCOMPARE(navigation.currentLocation(), QStringLiteral("/onboarding"));
    QCOMPARE(navigation.depth(), 1);

    // Welcome, then the provider: "Next" waits for a choice.
    QCOMPARE(page(), 0);
    click(QStringLiteral("onboardingNext"));
    QTRY_COMPARE(page(), 1);
    QVERIFY(!find(QStringLiteral("onboardingNext"))->isEnabled());
    click(QStringLiteral("providerCard_custom"));
    click(QStringLiteral("onboardingNext"));
    QTRY_COMPARE(page(), 2);

    // The key page: the endpoint and key, a connection test that brings the models, one picked.
    m_server.enqueue(LoopbackResponse::modelList({ "probe" }));
    m_server.enqueue(LoopbackResponse::modelList({ "loop-model", "another-model" }));
    type(QStringLiteral("baseUrlField"), m_server.baseUrl());
    type(QStringLiteral("apiKeyField"), QStringLiteral("sk-loop"));
    click(QStringLiteral("testConnectionButton"));
    QTRY_VERIFY(find(QStringLiteral("connectionBanner"))->isVisible());
    click(QStringLiteral("modelOption_loop-model"));
    QTRY_COMPARE(find(QStringLiteral("modelField"))->property("text").toString(),
        QStringLiteral("loop-model"));
    QTRY_VERIFY(!find(QStringLiteral("modelList"))->isVisible());
    click(QStringLiteral("onboardingNext"));
    QTRY_COMPARE(page(), 3);

    // The persona, the prompt and its options, the summary. The description's hint reads whole,
    // wrapped, in a narrow window too.
    const QSize size = m_app->window()->size();
    m_app->window()->resize(360, size.height());
    QQuickItem* description = find(QStringLiteral("personaDescriptionField"));
    const QString hint = description->property("hint").toString();
    QTRY_COMPARE(shownTexts(description, hint).size(), 1);
    QTRY_VERIFY(!shownTexts(description, hint).at(0)->property("truncated").toBool());
    m_app->window()->resize(size);
    type(QStringLiteral("personaNameField"), QStringLiteral("Wren"));
    click(QStringLiteral("onboardingNext"));
    QTRY_COMPARE(page(), 4);
    click(QStringLiteral("promptCard_paprika"));
    click(QStringLiteral("onboardingNext"));
    QTRY_COMPARE(page(), 5);
    QTRY_VERIFY(find(QStringLiteral("paprikaConfigBody")));
    click(QStringLiteral("onboardingNext"));
    QTRY_COMPARE(page(), 6);
    QCOMPARE(find(QStringLiteral("summaryModel"))->property("value").toString(),
        QStringLiteral("loop-model"));
    click(QStringLiteral("startChatting"));

    // Home, with the two starter characters in the gallery.
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("homeScreen")), 15000);
    QTRY_COMPARE(navigation.currentLocation(), QStringLiteral("/"));
    QCOMPARE(navigation.depth(), 1);
    QTRY_VERIFY(find(QStringLiteral("character_Maren Holloway")));
    QTRY_VERIFY(find(QStringLiteral("character_Juno Kestrel")));

    // A chat with one of them, answered by the endpoint the guide set up.
    m_server.enqueue(LoopbackResponse::events(
        { delta(QStringLiteral("The lantern ")), delta(QStringLiteral("is lit.")),
            QByteArray("data: [DONE]\n\n") },
        50));
    click(QStringLiteral("character_Maren Holloway"));
    click(QStringLiteral("startChat"));
    QTRY_VERIFY(navigation.currentLocation().startsWith(QStringLiteral("/chat/")));
    const qint64 chatId = navigation.currentLocation().section(QLatin1Char('/'), 2).toLongLong();
    QTRY_VERIFY(find(QStringLiteral("messageField")));
    type(QStringLiteral("messageField"), QStringLiteral("Hello?"));
    click(QStringLiteral("sendButton"));
    MessagesDao messages(m_app->context().database());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const auto stored = BlockingWait::wait(messages.getMessagesForChat(chatId));
            return !stored.isEmpty()
                && stored.last().content == QLatin1String("The lantern is lit.");
        }(),
        15000);
    const QJsonObject request = m_server.requests().last().json();
    QCOMPARE(request.value(QStringLiteral("model")).toString(), QStringLiteral("loop-model"));
    QCOMPARE(m_server.requests().last().header("Authorization"), QByteArray("Bearer sk-loop"));

    // The guide is out of reach now, and the next start opens on home.
    navigation.push(QStringLiteral("/onboarding"));
    QTRY_COMPARE(navigation.currentLocation(), QStringLiteral("/"));
    QTest::qWait(400);
    QVERIFY(!find(QStringLiteral("onboardingScreen")));
    m_app.reset();
    startApp();
    QTRY_VERIFY(find(QStringLiteral("homeScreen")));
    QCOMPARE(m_app->navigation().currentLocation(), QStringLiteral("/"));
    QVERIFY2(!m_shown.contains(QStringLiteral("/onboarding")), qPrintable(m_shown.join(u' ')));
    QVERIFY(!find(QStringLiteral("onboardingScreen")));

    m_app.reset();
    // The loopback reply carries no reasoning, which the chat service notes; nothing else may
    // have gone wrong.
    QStringList warnings = WarningCollector::warnings();
    warnings.removeIf([](const QString& warning) {
        return warning.startsWith(QLatin1String("No reasoning content received"));
    });
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestOnboarding)
#include "tst_onboarding.moc"
