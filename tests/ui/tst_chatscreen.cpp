// The chat screen run for real: the app on a throw-away database talking to a scripted
// OpenAI-protocol server on 127.0.0.1, driven through its controls as a user would.
#include "app/appcontext.h"
#include "app/settings/settingsnotifier.h"
#include "core/utils/blockingwait.h"
#include "data/database/appdatabase.h"
#include "data/database/connection.h"
#include "data/database/daos/chatsummariesdao.h"
#include "data/database/daos/messagesdao.h"
#include "domain/entities/characterentity.h"
#include "domain/repositories/characterrepository.h"
#include "domain/repositories/chatrepository.h"
#include "domain/repositories/personarepository.h"
#include "domain/repositories/systempromptrepository.h"
#include "domain/services/chatstarter.h"
#include "loopbackserver.h"
#include "objectfinder.h"
#include "onboardedstart.h"
#include "ui/loomwellapplication.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <functional>

Q_IMPORT_QML_PLUGIN(LoomwellPlugin)

// The whole suite runs two tests at a time on two cores, and each of these streams through a real
// window: give every wait the room a loaded machine needs.
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 20000)
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 20000)

namespace {

QStringList g_warnings;
// Log lines a test expects (by their beginning), which are then not counted as warnings.
QStringList g_expected;
QtMessageHandler g_previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A model that sends no reasoning is worth a log line, not a test failure.
    if (type != QtDebugMsg && type != QtInfoMsg
        && !message.startsWith(QLatin1String("No reasoning content received"))
        && std::none_of(g_expected.cbegin(), g_expected.cend(),
            [&message](const QString& expected) { return message.startsWith(expected); }))
        g_warnings << message;
    g_previousHandler(type, context, message);
}

void collect(QObject* root, const QString& name, QList<QQuickItem*>& found)
{
    auto* item = qobject_cast<QQuickItem*>(root);
    if (item && item->objectName() == name && item->isVisible())
        found << item;
    for (QObject* child : root->children())
        collect(child, name, found);
    if (item) {
        for (QQuickItem* child : item->childItems()) {
            if (!root->children().contains(child))
                collect(child, name, found);
        }
    }
}

// The text of the visible text views under `item`, as the user reads it.
QString shownText(QQuickItem* item)
{
    if (!item->isVisible())
        return {};
    QString text;
    if (item->inherits("QQuickTextEdit") || item->inherits("QQuickText"))
        text = item->property("text").toString() + QLatin1Char('\n');
    for (QQuickItem* child : item->childItems())
        text += shownText(child);
    return text;
}

// One streamed chunk of reply text.
QByteArray delta(const QString& text)
{
    const QJsonObject chunk { { QStringLiteral("choices"),
        QJsonArray { QJsonObject { { QStringLiteral("index"), 0 },
            { QStringLiteral("delta"),
                QJsonObject { { QStringLiteral("content"), text } } } } } } };
    return "data: " + QJsonDocument(chunk).toJson(QJsonDocument::Compact) + "\n\n";
}

// A whole reply, as a request without streaming gets it.
LoopbackResponse completion(const QString& text)
{
    const QJsonObject body { { QStringLiteral("id"), QStringLiteral("chatcmpl-1") },
        { QStringLiteral("object"), QStringLiteral("chat.completion") },
        { QStringLiteral("created"), 1765800000 },
        { QStringLiteral("model"), QStringLiteral("test-model") },
        { QStringLiteral("choices"),
            QJsonArray { QJsonObject { { QStringLiteral("index"), 0 },
                { QStringLiteral("message"),
                    QJsonObject { { QStringLiteral("role"), QStringLiteral("assistant") },
                        { QStringLiteral("content"), text } } },
                { QStringLiteral("finish_reason"), QStringLiteral("stop") } } } } };
    return LoopbackResponse::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// A streamed reply in pieces, `delayMs` apart, ending properly.
LoopbackResponse streamedReply(const QStringList& pieces, int delayMs = 20)
{
    QList<QByteArray> events;
    for (const QString& piece : pieces)
        events << delta(piece);
    events << QByteArray("data: [DONE]\n\n");
    return LoopbackResponse::events(events, delayMs);
}

} // namespace

class TestChatScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openingShowsTheNewestMessage();
    void scrollingUpBringsOlderMessages();
    void openingAtASearchResultShowsIt();
    void sendStreamsTheReplyAndStoresIt();
    void stopEndsTheReplyAndStoresNothing();
    void regenerateAddsAnAlternativeAndSwipingGoesBack();
    void editAndResendAnswersTheEditedMessage();
    void forkOpensTheNewChat();
    void deleteRemovesTheMessage();
    void deleteAsksFirstWhenTheSettingSaysSo();
    void rejectedKeyReadsAuthenticationFailed();
    void aFailedSendKeepsRetryInViewAndClearOfTheNotice_data();
    void aFailedSendKeepsRetryInViewAndClearOfTheNotice();
    void aFailedGhostwriteShowsTheClassifiedMessage();
    void anEmptyReplyFailsAndRetryAnswers();
    void repliesNeverLoadAnything();
    void ghostwritingFillsTheField();
    void pickersChangeTheChat();
    void summarizeNowStoresTheSummary();
    void aFailedMessageListShowsItsErrorAndRetries();
    void theViewFollowsAGrowingReply();

private:
    QList<QQuickItem*> findAll(const QString& name) const;
    QQuickItem* find(const QString& name) const;
    // The visible tile title with that text (a picker's row, for one).
    QQuickItem* findTitled(const QString& title) const;
    // Opens the options sheet and taps one of its entries.
    void openOption(const QString& name);
    // The item of that name in the newest bubble of that role.
    QQuickItem* findInBubble(const QString& name, const QString& role) const;
    // Waits for the chat to be at rest unless told not to (a page that shows no chat).
    void click(const std::function<QQuickItem*()>& finder, bool settleFirst = true);
    void click(const QString& name, bool settleFirst = true)
    {
        click([this, name] { return find(name); }, settleFirst);
    }
    void clickTitled(const QString& title)
    {
        click([this, title] { return findTitled(title); });
    }
    void type(const QString& text);
    void typeAndSend(const QString& text);
    // Stores `count` messages in the chat, user and assistant in turn, the i-th reading text(i).
    void insertMessages(int count, const std::function<QString(int)>& text);
    // Leaves the chat and opens it afresh, as the list first shows it.
    void reopenChat();
    // Waits until no reply is being written and the list has stopped scrolling, so a control
    // is where it will stay.
    void settle();
    QList<db::Message> storedMessages() const;
    void execute(const QString& sql);
    // How many entry animations the message list has started.
    int entryAnimationsStarted() const;
    QString snackbarText() const;
    // Whether `item` is what the window draws at its centre, above everything else.
    bool drawnOnTop(QQuickItem* item) const;
    // The snackbar shows `text`, in full view and drawn above everything.
    bool snackbarOnTop(const QString& text) const;

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<LoomwellApplication> m_app;
    std::unique_ptr<LoopbackServer> m_server;
    qint64 m_chatId = 0;
};

void TestChatScreen::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(collectWarnings);
}

void TestChatScreen::init()
{
    g_warnings.clear();
    g_expected.clear();
    m_server = std::make_unique<LoopbackServer>();
    m_home = std::make_unique<QTemporaryDir>();
    m_app = std::make_unique<LoomwellApplication>(m_home->path());
    QVERIFY(OnboardedStart::start(*m_app));
    m_app->window()->requestActivate();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));

    AppContext& context = m_app->context();
    QTRY_VERIFY(context.settingsNotifier().state().hasValue());
    BlockingWait::wait(context.settingsNotifier().setApiConfiguration(
        m_server->baseUrl(), QStringLiteral("test-model"), QStringLiteral("custom")));
    BlockingWait::wait(context.settingsNotifier().setStreaming(true));
    BlockingWait::wait(context.settingsNotifier().setConfirmDelete(false));
    const qint64 characterId
        = BlockingWait::wait(context.characterRepository().createCharacter(CharacterEntity({
            .name = QStringLiteral("Aria"),
            .description = QStringLiteral("A lighthouse keeper."),
        })));
    const CharacterEntity character
        = BlockingWait::wait(context.characterRepository().getCharacterById(characterId));
    m_chatId = BlockingWait::wait(context.chatStarter().startChat(character));

    QMetaObject::invokeMethod(m_app->window(),
        [this] { m_app->navigation().push(QStringLiteral("/chat/%1").arg(m_chatId)); });
    QTRY_VERIFY(find(QStringLiteral("messageField")));
    QTRY_VERIFY(find(QStringLiteral("sendButton")));
}

void TestChatScreen::cleanup()
{
    m_app.reset();
    m_home.reset();
    m_server.reset();
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
}

QList<QQuickItem*> TestChatScreen::findAll(const QString& name) const
{
    QList<QQuickItem*> found;
    collect(m_app->window()->contentItem(), name, found);
    return found;
}

QQuickItem* TestChatScreen::find(const QString& name) const
{
    const QList<QQuickItem*> found = findAll(name);
    return found.isEmpty() ? nullptr : found.last();
}

QQuickItem* TestChatScreen::findTitled(const QString& title) const
{
    QList<QQuickItem*> found;
    collect(m_app->window()->contentItem(), QStringLiteral("tileTitle"), found);
    for (QQuickItem* item : found) {
        if (item->property("text").toString() == title)
            return item;
    }
    return nullptr;
}

void TestChatScreen::openOption(const QString& name)
{
    click(QStringLiteral("chatOptionsButton"));
    QTRY_VERIFY(find(name));
    click(name);
}

QQuickItem* TestChatScreen::findInBubble(const QString& name, const QString& role) const
{
    QQuickItem* found = nullptr;
    qreal newestY = -1;
    for (QQuickItem* candidate : findAll(name)) {
        QQuickItem* bubble = candidate;
        while (bubble && bubble->objectName() != QLatin1String("messageBubble"))
            bubble = bubble->parentItem();
        const qreal y = bubble ? bubble->mapToScene(QPointF()).y() : -1;
        if (bubble && bubble->property("role").toString() == role && y > newestY) {
            found = candidate;
            newestY = y;
        }
    }
    return found;
}

void TestChatScreen::click(const std::function<QQuickItem*()>& finder, bool settleFirst)
{
    if (settleFirst)
        settle();
    // A sheet slides in and a picker may rebuild its rows as they load: wait until the item
    // found has come to rest, finding it afresh each time.
    QPointer<QQuickItem> item;
    QPointF last(-1, -1);
    QTRY_VERIFY([&] {
        QQuickItem* now = finder();
        const QPointF position = now ? now->mapToScene(QPointF()) : QPointF(-1, -1);
        const bool still = now && now == item && position == last;
        item = now;
        last = position;
        QTest::qWait(100);
        return still;
    }());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QVERIFY2(QRectF(QPointF(), m_app->window()->size()).contains(centre),
        qPrintable(QStringLiteral("%1 lies outside the window").arg(item->objectName())));
    QTest::mouseMove(m_app->window(), centre.toPoint());
    QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, centre.toPoint());
}

void TestChatScreen::settle()
{
    QTRY_VERIFY(find(QStringLiteral("sendButton")) || find(QStringLiteral("stopButton")));
    QQuickItem* list = find(QStringLiteral("messageList"));
    QVERIFY(list);
    qreal last = -1;
    QTRY_VERIFY([&] {
        const qreal now = list->property("contentY").toReal();
        const bool still = qFuzzyCompare(now + 1, last + 1);
        last = now;
        QTest::qWait(100);
        return still;
    }());
    QTest::qWait(100);
}

void TestChatScreen::type(const QString& text)
{
    QQuickItem* field = find(QStringLiteral("messageField"));
    QVERIFY(field);
    field->forceActiveFocus();
    for (const QChar character : text)
        QTest::keyClick(m_app->window(), character.toLatin1());
}

void TestChatScreen::typeAndSend(const QString& text)
{
    type(text);
    QTest::keyClick(m_app->window(), Qt::Key_Return);
}

void TestChatScreen::insertMessages(int count, const std::function<QString(int)>& text)
{
    MessagesDao& messages = m_app->context().messagesDao();
    for (int i = 0; i < count; ++i) {
        BlockingWait::wait(messages.insertMessage(db::MessagesCompanion::insert(
            m_chatId, i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"), text(i), i)));
    }
}

void TestChatScreen::reopenChat()
{
    QMetaObject::invokeMethod(m_app->window(), [this] { m_app->navigation().pop(); });
    QTRY_VERIFY(!find(QStringLiteral("messageList")));
    QMetaObject::invokeMethod(m_app->window(),
        [this] { m_app->navigation().push(QStringLiteral("/chat/%1").arg(m_chatId)); });
    QTRY_VERIFY(find(QStringLiteral("messageList")));
    settle();
}

void TestChatScreen::execute(const QString& sql)
{
    auto body = [sql](Connection& connection) { connection.execute(sql); };
    BlockingWait::wait(m_app->context().database().run(body));
}

int TestChatScreen::entryAnimationsStarted() const
{
    QQuickItem* list = find(QStringLiteral("messageList"));
    return list ? list->property("entryAnimationsStarted").toInt() : -1;
}

QList<db::Message> TestChatScreen::storedMessages() const
{
    return BlockingWait::wait(m_app->context().messagesDao().getMessagesForChat(m_chatId));
}

namespace {

// The deepest visible item at `scenePoint` as the window draws it: later siblings, and higher z,
// on top.
QQuickItem* topmostAt(QQuickItem* item, const QPointF& scenePoint)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return nullptr;
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
        [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QQuickItem* hit = topmostAt(*child, scenePoint))
            return hit;
    }
    const QPointF local = item->mapFromScene(scenePoint);
    return item->width() > 0 && item->height() > 0 && item->contains(local) ? item : nullptr;
}

} // namespace

bool TestChatScreen::drawnOnTop(QQuickItem* item) const
{
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (QQuickItem* hit = topmostAt(m_app->window()->contentItem(), centre); hit;
         hit = hit->parentItem()) {
        if (hit == item)
            return true;
    }
    return false;
}

bool TestChatScreen::snackbarOnTop(const QString& text) const
{
    QQuickItem* snackbar = find(QStringLiteral("snackbar"));
    return snackbar && snackbarText() == text && snackbar->opacity() >= 1 && drawnOnTop(snackbar);
}

QString TestChatScreen::snackbarText() const
{
    QQuickItem* message = find(QStringLiteral("snackbarMessage"));
    return message ? message->property("text").toString() : QString();
}

void TestChatScreen::openingShowsTheNewestMessage()
{
    // A chat longer than the window, its bubbles of different heights, opened afresh.
    insertMessages(
        30, [](int i) { return QStringLiteral("Message %1. ").arg(i).repeated(1 + (i % 4) * 6); });
    reopenChat();

    QQuickItem* list = find(QStringLiteral("messageList"));
    const qreal bottom = list->property("contentY").toReal() + list->height();
    const qreal end = list->property("contentHeight").toReal() + list->property("originY").toReal();
    QVERIFY2(bottom >= end - 1, qPrintable(QStringLiteral("%1 < %2").arg(bottom).arg(end)));
    // The newest bubble is the one on screen at the bottom.
    QQuickItem* newest = nullptr;
    for (QQuickItem* bubble : findAll(QStringLiteral("messageBubble"))) {
        if (bubble->property("content").toString().startsWith(QLatin1String("Message 29.")))
            newest = bubble;
    }
    QVERIFY(newest);
    const QRectF shown = newest->mapRectToItem(list, newest->boundingRect());
    QVERIFY(shown.top() >= 0 && shown.bottom() <= list->height());
}

void TestChatScreen::openingAtASearchResultShowsIt()
{
    // Far above the first page the list reads (50 messages).
    insertMessages(120, [](int i) { return QStringLiteral("Message %1.").arg(i); });
    const qint64 target = storedMessages().at(10).id;
    QMetaObject::invokeMethod(m_app->window(), [this] { m_app->navigation().pop(); });
    QTRY_VERIFY(!find(QStringLiteral("messageList")));
    QMetaObject::invokeMethod(m_app->window(), [this, target] {
        m_app->navigation().push(
            QStringLiteral("/chat/%1?focusMessageId=%2").arg(m_chatId).arg(target));
    });
    QTRY_VERIFY(find(QStringLiteral("messageList")));

    QQuickItem* list = find(QStringLiteral("messageList"));
    QTRY_COMPARE(list->property("highlightedId").toLongLong(), target);
    const auto shownBubble = [&]() -> QQuickItem* {
        for (QQuickItem* bubble : findAll(QStringLiteral("messageBubble"))) {
            if (bubble->property("content").toString() == QLatin1String("Message 10."))
                return bubble;
        }
        return nullptr;
    };
    QTRY_VERIFY(shownBubble());
    QTRY_VERIFY([&] {
        QQuickItem* bubble = shownBubble();
        const QRectF shown = bubble->mapRectToItem(list, bubble->boundingRect());
        return shown.bottom() > 0 && shown.top() < list->height();
    }());
    // The highlight is only for a moment.
    QTRY_COMPARE_WITH_TIMEOUT(list->property("highlightedId").toLongLong(), 0, 5000);
}

void TestChatScreen::scrollingUpBringsOlderMessages()
{
    // Longer than the first page the list reads (50 messages).
    insertMessages(70, [](int i) { return QStringLiteral("Message %1.").arg(i); });
    reopenChat();

    const auto oldestShown = [this] {
        for (QQuickItem* bubble : findAll(QStringLiteral("messageBubble"))) {
            if (bubble->property("content").toString() == QLatin1String("Message 0."))
                return true;
        }
        return false;
    };
    QVERIFY(!oldestShown());
    // Drag the list down, again and again, as a user reading back would.
    QQuickItem* list = find(QStringLiteral("messageList"));
    const QPoint top = list->mapToScene(QPointF(list->width() / 2, 40)).toPoint();
    for (int drag = 0; drag < 60 && !oldestShown(); ++drag) {
        QTest::mousePress(m_app->window(), Qt::LeftButton, {}, top);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(m_app->window(), top + QPoint(0, step * 50), 10);
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, top + QPoint(0, 500), 10);
        QTest::qWait(150);
    }
    QVERIFY(oldestShown());
    // Older pages come in as they were: nothing of them enters with an animation.
    QCOMPARE(entryAnimationsStarted(), 0);
}

void TestChatScreen::sendStreamsTheReplyAndStoresIt()
{
    m_server->enqueue(streamedReply(
        { QStringLiteral("The lamp "), QStringLiteral("is lit "), QStringLiteral("tonight.") },
        150));
    typeAndSend(QStringLiteral("Is the lamp lit?"));

    // The text arrives piece by piece in the streaming bubble, then becomes a stored message.
    QTRY_VERIFY(find(QStringLiteral("streamingBubble")));
    QTRY_VERIFY(!find(QStringLiteral("streamingBubble")));
    QTRY_COMPARE(storedMessages().size(), 2);
    QCOMPARE(storedMessages().at(0).content, QStringLiteral("Is the lamp lit?"));
    QCOMPARE(storedMessages().at(1).content, QStringLiteral("The lamp is lit tonight."));
    QCOMPARE(find(QStringLiteral("messageField"))->property("text").toString(), QString());
    // The user's message entered with its animation; the stored reply took the streaming
    // bubble's place without playing one again.
    settle();
    QCOMPARE(entryAnimationsStarted(), 1);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().json().value(QStringLiteral("stream")).toBool(), true);
}

void TestChatScreen::stopEndsTheReplyAndStoresNothing()
{
    LoopbackResponse stalled = streamedReply({ QStringLiteral("Once upon") }, 0);
    stalled.pieces.removeLast(); // no [DONE]: the reply never ends by itself
    stalled.ending = LoopbackResponse::Ending::Stall;
    m_server->enqueue(stalled);
    typeAndSend(QStringLiteral("Tell me a story"));

    QTRY_VERIFY(find(QStringLiteral("streamingBubble")));
    click(QStringLiteral("stopButton"));
    QTRY_VERIFY(find(QStringLiteral("sendButton")));
    QVERIFY(!find(QStringLiteral("streamingBubble")));
    QCOMPARE(storedMessages().size(), 1);
    // The user's message stays, so the list offers to try again.
    QTRY_VERIFY(find(QStringLiteral("retryButton")));
}

void TestChatScreen::regenerateAddsAnAlternativeAndSwipingGoesBack()
{
    m_server->enqueue(streamedReply({ QStringLiteral("First answer.") }));
    typeAndSend(QStringLiteral("Hello"));
    QTRY_COMPARE(storedMessages().size(), 2);
    QTRY_VERIFY(find(QStringLiteral("sendButton")));

    m_server->enqueue(streamedReply({ QStringLiteral("Second answer.") }));
    QTRY_VERIFY(find(QStringLiteral("regenerateAction")));
    click(QStringLiteral("regenerateAction"));
    QTRY_COMPARE(storedMessages().at(1).content, QStringLiteral("Second answer."));
    QTRY_VERIFY(find(QStringLiteral("alternativeCounter")));
    QTRY_COMPARE(find(QStringLiteral("alternativeCounter"))->property("text").toString(),
        QStringLiteral("2/2"));

    click(QStringLiteral("swipePrevious"));
    QTRY_COMPARE(storedMessages().at(1).content, QStringLiteral("First answer."));
    QTRY_COMPARE(find(QStringLiteral("alternativeCounter"))->property("text").toString(),
        QStringLiteral("1/2"));

    // A sideways drag on the bubble around the words swipes too (on the words it selects them),
    // to the left for the next alternative.
    settle();
    QQuickItem* reply = findInBubble(QStringLiteral("bubbleFrame"), QStringLiteral("assistant"));
    QVERIFY(reply);
    const QPoint start
        = reply->mapToScene(QPointF(reply->width() * 0.8, reply->height() - 5)).toPoint();
    QTest::mousePress(m_app->window(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 12; ++step)
        QTest::mouseMove(m_app->window(), start - QPoint(step * 20, 0), 16);
    QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, start - QPoint(240, 0), 16);
    QTRY_COMPARE(storedMessages().at(1).content, QStringLiteral("Second answer."));
    QTRY_COMPARE(find(QStringLiteral("alternativeCounter"))->property("text").toString(),
        QStringLiteral("2/2"));
}

void TestChatScreen::editAndResendAnswersTheEditedMessage()
{
    m_server->enqueue(streamedReply({ QStringLiteral("About the sea.") }));
    typeAndSend(QStringLiteral("Tell me about the sea"));
    QTRY_COMPARE(storedMessages().size(), 2);
    QTRY_VERIFY(find(QStringLiteral("sendButton")));

    // A reply is edited in place: Cancel leaves it as it was, Save stores and shows the new
    // text, and neither asks for a new answer.
    const auto editReply = [this](const QString& text, const QString& button) {
        click([this] {
            return findInBubble(QStringLiteral("editAction"), QStringLiteral("assistant"));
        });
        QQuickItem* field = nullptr;
        QTRY_VERIFY((field = find(QStringLiteral("editField"))));
        field->setProperty("text", text);
        click(button);
        QTRY_VERIFY(!find(QStringLiteral("editField")));
    };
    const auto replyShows = [this](const QString& text) {
        QQuickItem* frame
            = findInBubble(QStringLiteral("bubbleFrame"), QStringLiteral("assistant"));
        return frame && shownText(frame).contains(text);
    };
    editReply(QStringLiteral("About the sky."), QStringLiteral("editCancel"));
    QVERIFY(replyShows(QStringLiteral("About the sea.")));
    QCOMPARE(storedMessages().at(1).content, QStringLiteral("About the sea."));
    editReply(QStringLiteral("About the deep sea."), QStringLiteral("editSave"));
    QTRY_COMPARE(storedMessages().at(1).content, QStringLiteral("About the deep sea."));
    QTRY_VERIFY(replyShows(QStringLiteral("About the deep sea.")));
    QCOMPARE(m_server->requests().size(), 1);

    m_server->enqueue(streamedReply({ QStringLiteral("About the stars.") }));
    click([this] { return findInBubble(QStringLiteral("editAction"), QStringLiteral("user")); });
    QQuickItem* editor = find(QStringLiteral("editField"));
    QTRY_VERIFY(editor);
    editor->setProperty("text", QStringLiteral("Tell me about the stars"));
    click(QStringLiteral("editSave"));

    // The old answer goes before the new one is stored, so wait for the end state as a whole.
    const auto contents = [this] {
        QStringList texts;
        for (const db::Message& message : storedMessages())
            texts << message.content;
        return texts;
    };
    QTRY_COMPARE(contents(),
        QStringList(
            { QStringLiteral("Tell me about the stars"), QStringLiteral("About the stars.") }));
    QCOMPARE(m_server->requests().size(), 2);
}

void TestChatScreen::forkOpensTheNewChat()
{
    m_server->enqueue(streamedReply({ QStringLiteral("A fork in the road.") }));
    typeAndSend(QStringLiteral("Where now?"));
    QTRY_COMPARE(storedMessages().size(), 2);

    // A long press on the reply's text offers the fork.
    QTRY_VERIFY(find(QStringLiteral("sendButton")));
    settle();
    // The footer of the reply's bubble (the user's own message offers no fork).
    QQuickItem* footer = findInBubble(QStringLiteral("bubbleFooter"), QStringLiteral("assistant"));
    QVERIFY(footer);
    // A new bubble grows around text that arrives after it is made: the footer stays inside.
    QQuickItem* frame = footer;
    while (frame && frame->objectName() != QLatin1String("bubbleFrame"))
        frame = frame->parentItem();
    QVERIFY(frame);
    QVERIFY(footer->mapToItem(frame, QPointF(0, footer->height())).y() <= frame->height());
    // Pressed on the words, which are selectable and take the press for themselves.
    const QPoint onText = frame->mapToScene(QPointF(20, 20)).toPoint();
    QTest::mousePress(m_app->window(), Qt::LeftButton, {}, onText);
    // Held until the menu shows, however long a busy machine takes to notice.
    QTRY_VERIFY(find(QStringLiteral("forkMenuItem")));
    QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, onText);
    click(QStringLiteral("forkMenuItem"));

    QTRY_VERIFY(m_app->navigation().currentLocation() != QStringLiteral("/chat/%1").arg(m_chatId));
    QVERIFY(m_app->navigation().currentLocation().startsWith(QStringLiteral("/chat/")));
    // On the new chat, after the page it was raised on has gone.
    QTRY_VERIFY(snackbarOnTop(QStringLiteral("Forked conversation created")));
    QCOMPARE(find(QStringLiteral("snackbar"))->property("backgroundColor").value<QColor>(),
        m_app->theme().success());
}

void TestChatScreen::deleteRemovesTheMessage()
{
    m_server->enqueue(streamedReply({ QStringLiteral("Soon gone.") }));
    typeAndSend(QStringLiteral("Say something"));
    QTRY_COMPARE(storedMessages().size(), 2);

    QTRY_VERIFY(findInBubble(QStringLiteral("deleteAction"), QStringLiteral("assistant")));
    click([this] {
        return findInBubble(QStringLiteral("deleteAction"), QStringLiteral("assistant"));
    });
    QTRY_COMPARE(storedMessages().size(), 1);
    QCOMPARE(storedMessages().at(0).content, QStringLiteral("Say something"));
}

void TestChatScreen::deleteAsksFirstWhenTheSettingSaysSo()
{
    BlockingWait::wait(m_app->context().settingsNotifier().setConfirmDelete(true));
    m_server->enqueue(streamedReply({ QStringLiteral("Still here.") }));
    typeAndSend(QStringLiteral("Say something"));
    QTRY_COMPARE(storedMessages().size(), 2);
    const auto deleteAction = [this] {
        return findInBubble(QStringLiteral("deleteAction"), QStringLiteral("assistant"));
    };
    QTRY_VERIFY(deleteAction());

    // The window's one dialog asks, drawn above everything; cancelling keeps the message.
    click(deleteAction);
    QTRY_VERIFY(
        find(QStringLiteral("dialogCancel")) && find(QStringLiteral("dialogCancel"))->isVisible());
    QCOMPARE(find(QStringLiteral("dialogTitle"))->property("text").toString(),
        QStringLiteral("Delete Message"));
    QTRY_VERIFY(drawnOnTop(find(QStringLiteral("dialogDelete"))));
    click(QStringLiteral("dialogCancel"));
    QTRY_VERIFY(!find(QStringLiteral("dialogCancel"))
        || !find(QStringLiteral("dialogCancel"))->isVisible());
    QCOMPARE(storedMessages().size(), 2);

    click(deleteAction);
    QTRY_VERIFY(
        find(QStringLiteral("dialogDelete")) && find(QStringLiteral("dialogDelete"))->isVisible());
    click(QStringLiteral("dialogDelete"));
    QTRY_COMPARE(storedMessages().size(), 1);

    // Deleting the chat asks the same way, its way back in the quieter secondary colour.
    click(QStringLiteral("chatOptionsButton"));
    QObject* options = findByName(m_app->window(), QStringLiteral("chatOptionsSheet"));
    QTRY_VERIFY(options && options->property("opened").toBool());
    scrollIntoView(find(QStringLiteral("optionDelete")));
    click(QStringLiteral("optionDelete"));
    QTRY_VERIFY(
        find(QStringLiteral("dialogCancel")) && find(QStringLiteral("dialogCancel"))->isVisible());
    QCOMPARE(find(QStringLiteral("dialogTitle"))->property("text").toString(),
        QStringLiteral("Delete Chat"));
    QCOMPARE(find(QStringLiteral("dialogCancel"))->property("foreground").value<QColor>(),
        m_app->theme().textSecondary());
    click(QStringLiteral("dialogCancel"));
    QTRY_VERIFY(!find(QStringLiteral("dialogCancel"))
        || !find(QStringLiteral("dialogCancel"))->isVisible());
    QTest::qWait(100);
    QCOMPARE(storedMessages().size(), 1);

    // Opened again, the options start at their top, not where the last visit scrolled to.
    click(QStringLiteral("chatOptionsButton"));
    QTRY_VERIFY(options->property("opened").toBool());
    QQuickItem* entries = find(QStringLiteral("optionPersona"));
    while (entries && !entries->inherits("QQuickFlickable"))
        entries = entries->parentItem();
    QVERIFY(entries);
    QCOMPARE(entries->property("contentY").toReal(), 0.0);
}

void TestChatScreen::rejectedKeyReadsAuthenticationFailed()
{
    g_expected << QStringLiteral("sendMessage failed");
    m_server->enqueue(LoopbackResponse::json(401,
        R"({"error":{"message":"Incorrect API key provided","type":"invalid_request_error"}})"));
    typeAndSend(QStringLiteral("Hello?"));
    QTRY_VERIFY(!findAll(QStringLiteral("snackbar")).isEmpty());
    QTRY_COMPARE(find(QStringLiteral("snackbar"))->property("title").toString(),
        QStringLiteral("Authentication Failed"));
    // The typed text was taken: the user message is stored even though no reply came.
    QCOMPARE(storedMessages().size(), 1);
}

void TestChatScreen::aFailedSendKeepsRetryInViewAndClearOfTheNotice_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("title");
    QTest::newRow("server error") << 500 << QStringLiteral("Server Error");
    QTest::newRow("rejected key") << 401 << QStringLiteral("Authentication Failed");
}

// The way out of a failed send is Retry below the newest message: the list shows it whole, the
// notice saying what went wrong stays clear of it and of the input bar, and Retry answers a
// click at its centre while the notice is still up.
void TestChatScreen::aFailedSendKeepsRetryInViewAndClearOfTheNotice()
{
    QFETCH(int, status);
    QFETCH(QString, title);
    g_expected << QStringLiteral("sendMessage failed");
    // A chat longer than the window, so Retry can fall below the fold.
    insertMessages(
        16, [](int i) { return QStringLiteral("Message %1. ").arg(i).repeated(1 + (i % 4) * 6); });
    reopenChat();
    m_server->enqueue(LoopbackResponse::json(status, R"({"error":{"message":"No."}})"));
    typeAndSend(QStringLiteral("Are you awake?"));
    QTRY_VERIFY(find(QStringLiteral("retryButton")));
    QTRY_VERIFY(find(QStringLiteral("snackbar")));
    QTRY_COMPARE(find(QStringLiteral("snackbar"))->property("title").toString(), title);
    settle();

    QQuickItem* list = find(QStringLiteral("messageList"));
    QQuickItem* retry = find(QStringLiteral("retryButton"));
    const auto sceneRect
        = [](QQuickItem* item) { return QRectF(item->mapToScene(QPointF()), item->size()); };
    const QRectF retryRect = sceneRect(retry);
    QVERIFY2(sceneRect(list).contains(retryRect),
        qPrintable(QStringLiteral("Retry at %1..%2, the list shows %3..%4")
                       .arg(retryRect.top())
                       .arg(retryRect.bottom())
                       .arg(sceneRect(list).top())
                       .arg(sceneRect(list).bottom())));
    QQuickItem* notice = find(QStringLiteral("snackbar"));
    QTRY_COMPARE(notice->opacity(), 1.0);
    const QRectF noticeRect = sceneRect(notice);
    QVERIFY2(!noticeRect.intersects(retryRect),
        qPrintable(QStringLiteral("the notice at %1..%2 covers Retry at %3..%4")
                       .arg(noticeRect.top())
                       .arg(noticeRect.bottom())
                       .arg(retryRect.top())
                       .arg(retryRect.bottom())));
    QVERIFY(!noticeRect.intersects(sceneRect(find(QStringLiteral("messageField")))));

    m_server->enqueue(completion(QStringLiteral("I am awake now.")));
    const QPoint centre = retryRect.center().toPoint();
    QTest::mouseMove(m_app->window(), centre);
    QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, centre);
    QTRY_COMPARE(storedMessages().size(), 18);
    QCOMPARE(storedMessages().last().content, QStringLiteral("I am awake now."));
}

// A ghostwrite the server refuses says why as a failure does everywhere: the classified message
// in the error colour, not the name of the failure's kind.
void TestChatScreen::aFailedGhostwriteShowsTheClassifiedMessage()
{
    BlockingWait::wait(m_app->context().settingsNotifier().setGhostwritingEnabled(true));
    reopenChat();
    QTRY_VERIFY(find(QStringLiteral("ghostwriteButton")));
    m_server->enqueue(LoopbackResponse::json(401,
        R"({"error":{"message":"Incorrect API key provided","type":"invalid_request_error"}})"));
    type(QStringLiteral("light lamp"));
    click(QStringLiteral("ghostwriteButton"));

    QTRY_VERIFY(find(QStringLiteral("snackbar")));
    QTRY_COMPARE(snackbarText(),
        QStringLiteral("Your API key was rejected. Open Settings → API Connection and "
                       "double-check your key."));
    QCOMPARE(find(QStringLiteral("snackbar"))->property("backgroundColor").value<QColor>(),
        m_app->theme().error());
    // The draft stays for another try.
    QCOMPARE(find(QStringLiteral("messageField"))->property("text").toString(),
        QStringLiteral("light lamp"));
}

// An answer with nothing in it fails like any other: no empty bubble, the user's message stays,
// and Retry brings the reply (here a plain completion from a server that ignores streaming).
void TestChatScreen::anEmptyReplyFailsAndRetryAnswers()
{
    g_expected << QStringLiteral("Empty reply from model");
    m_server->enqueue(streamedReply({}));
    typeAndSend(QStringLiteral("Are you there?"));
    QTRY_VERIFY(!findAll(QStringLiteral("snackbar")).isEmpty());
    QTRY_COMPARE(find(QStringLiteral("snackbar"))->property("title").toString(),
        QStringLiteral("Empty Reply"));
    QCOMPARE(snackbarText(),
        QStringLiteral("The model returned an empty reply. Try again, or check the model name "
                       "and max tokens in Settings."));
    QCOMPARE(storedMessages().size(), 1);
    QVERIFY(!find(QStringLiteral("streamingBubble")));

    m_server->enqueue(completion(QStringLiteral("I am here.")));
    QTRY_VERIFY(find(QStringLiteral("retryButton")));
    click(QStringLiteral("retryButton"));
    QTRY_COMPARE(storedMessages().size(), 2);
    QCOMPARE(storedMessages().at(1).content, QStringLiteral("I am here."));
    QTRY_VERIFY(!find(QStringLiteral("retryButton")));
    QCOMPARE(m_server->requests().last().json().value(QStringLiteral("stream")).toBool(), true);
}

void TestChatScreen::repliesNeverLoadAnything()
{
    const QString reply = QStringLiteral("Look: <img src=\"%1/x\"> and ![a](%1/y) and "
                                         "[link](%1/z)\n\n<div style=\"background:url(%1/w)\">"
                                         "raw</div>")
                              .arg(m_server->baseUrl());
    m_server->enqueue(streamedReply({ reply }));
    typeAndSend(QStringLiteral("Show me"));
    QTRY_COMPARE(storedMessages().size(), 2);
    // Give any image or style loader time to ask.
    QTest::qWait(500);
    QCOMPARE(m_server->requests().size(), 1);
}

void TestChatScreen::ghostwritingFillsTheField()
{
    // Switched on before the chat opens: the wand is there as soon as the chat can generate.
    BlockingWait::wait(m_app->context().settingsNotifier().setGhostwritingEnabled(true));
    reopenChat();
    QTRY_VERIFY(find(QStringLiteral("ghostwriteButton")));
    m_server->enqueue(completion(QStringLiteral("I light the lamp and wait.")));
    type(QStringLiteral("light lamp"));
    click(QStringLiteral("ghostwriteButton"));

    // The finished message replaces the outline, for the user to send or change; nothing is
    // sent yet.
    QTRY_COMPARE(find(QStringLiteral("messageField"))->property("text").toString(),
        QStringLiteral("I light the lamp and wait."));
    QCOMPARE(storedMessages().size(), 0);
    QCOMPARE(m_server->requests().size(), 1);
    const QJsonObject request = m_server->requests().first().json();
    QCOMPARE(request.value(QStringLiteral("stream")).toBool(), false);
    QVERIFY(QJsonDocument(request).toJson().contains("light lamp"));
}

void TestChatScreen::pickersChangeTheChat()
{
    AppContext& context = m_app->context();
    const qint64 personaId
        = BlockingWait::wait(context.personaRepository().createPersona(PersonaEntity(
            { .name = QStringLiteral("Wren"), .description = QStringLiteral("A sailor") })));
    BlockingWait::wait(context.systemPromptRepository().createSystemPrompt(SystemPromptEntity(
        { .name = QStringLiteral("Terse"), .preHistoryContent = QStringLiteral("Be brief.") })));
    const QList<SystemPromptEntity> prompts
        = BlockingWait::wait(context.systemPromptRepository().getAllSystemPrompts());
    QVERIFY(!prompts.isEmpty());

    openOption(QStringLiteral("optionPersona"));
    QTRY_VERIFY(findTitled(QStringLiteral("Wren")));
    clickTitled(QStringLiteral("Wren"));
    QTRY_COMPARE(BlockingWait::wait(context.chatRepository().getChatById(m_chatId)).personaId(),
        std::optional<qint64>(personaId));

    openOption(QStringLiteral("optionSystemPrompt"));
    QTRY_VERIFY(findTitled(prompts.last().name()));
    clickTitled(prompts.last().name());
    QTRY_COMPARE(
        BlockingWait::wait(context.chatRepository().getChatById(m_chatId)).systemPromptId(),
        std::optional<qint64>(prompts.last().id()));

    // Choosing "none" again clears the chat's own prompt.
    openOption(QStringLiteral("optionSystemPrompt"));
    QTRY_VERIFY(findTitled(QStringLiteral("None (use character default)")));
    clickTitled(QStringLiteral("None (use character default)"));
    QTRY_COMPARE(
        BlockingWait::wait(context.chatRepository().getChatById(m_chatId)).systemPromptId(),
        std::optional<qint64>());
}

void TestChatScreen::summarizeNowStoresTheSummary()
{
    // More messages than the summary keeps out as recent ones (20 by default).
    insertMessages(24, [](int i) { return QStringLiteral("Line %1").arg(i); });
    // Room for the whole sheet, so its buttons need no scrolling.
    m_app->window()->resize(420, 1000);
    openOption(QStringLiteral("optionSummary"));
    QTRY_VERIFY(find(QStringLiteral("summaryEnableSwitch")));
    click(QStringLiteral("summaryEnableSwitch"));
    QTRY_VERIFY(find(QStringLiteral("summarizeNow")));
    m_server->enqueue(completion(QStringLiteral("They spoke of the lamp.")));
    click(QStringLiteral("summarizeNow"));

    QTRY_COMPARE(find(QStringLiteral("summaryContent"))
            ? find(QStringLiteral("summaryContent"))->property("text").toString()
            : QString(),
        QStringLiteral("They spoke of the lamp."));
    const auto stored
        = BlockingWait::wait(m_app->context().chatSummariesDao().getSummaryForChat(m_chatId));
    QVERIFY(stored);
    QVERIFY(stored->enabled);
    QCOMPARE(stored->content, QStringLiteral("They spoke of the lamp."));
    QCOMPARE(stored->lastSummarizedSortOrder, std::optional<qint64>(3));
    QCOMPARE(m_server->requests().size(), 1);
    // The notice shows above the sheet that is still open.
    QVERIFY(find(QStringLiteral("summaryContent"))->isVisible());
    QTRY_VERIFY(snackbarOnTop(QStringLiteral("Summary updated")));
}

QTEST_MAIN(TestChatScreen)
void TestChatScreen::aFailedMessageListShowsItsErrorAndRetries()
{
    insertMessages(4, [](int i) { return QStringLiteral("Message %1.").arg(i); });
    // The chat can be read, its messages cannot.
    execute(QStringLiteral("ALTER TABLE messages RENAME TO messages_away"));
    g_expected << QStringLiteral("no such table");
    QMetaObject::invokeMethod(m_app->window(), [this] { m_app->navigation().pop(); });
    QTRY_VERIFY(!find(QStringLiteral("messageList")));
    QMetaObject::invokeMethod(m_app->window(),
        [this] { m_app->navigation().push(QStringLiteral("/chat/%1").arg(m_chatId)); });

    QTRY_VERIFY(find(QStringLiteral("errorRetry")));
    QCOMPARE(find(QStringLiteral("errorTitle"))->property("text").toString(),
        QStringLiteral("Something Went Wrong"));
    QVERIFY(!find(QStringLiteral("messageField")));
    QVERIFY(findAll(QStringLiteral("messageBubble")).isEmpty());

    execute(QStringLiteral("ALTER TABLE messages_away RENAME TO messages"));
    click(QStringLiteral("errorRetry"), false);
    QTRY_VERIFY(!find(QStringLiteral("errorRetry")));
    QTRY_VERIFY(find(QStringLiteral("messageField")));
    QTRY_VERIFY([this] {
        for (QQuickItem* bubble : findAll(QStringLiteral("messageBubble"))) {
            if (bubble->property("content").toString() == QLatin1String("Message 3."))
                return true;
        }
        return false;
    }());
}

void TestChatScreen::theViewFollowsAGrowingReply()
{
    // A reply far taller than the window that stops short of its end: the list keeps its
    // newest line in view while it grows, though the number of messages never changes.
    QStringList pieces;
    for (int line = 0; line < 60; ++line)
        pieces << QStringLiteral("Line %1 of a long answer.\n\n").arg(line);
    LoopbackResponse stalled = streamedReply(pieces, 20);
    stalled.pieces.removeLast();
    stalled.ending = LoopbackResponse::Ending::Stall;
    m_server->enqueue(stalled);
    typeAndSend(QStringLiteral("Tell me everything"));

    QQuickItem* list = find(QStringLiteral("messageList"));
    QTRY_VERIFY(find(QStringLiteral("streamingBubble")));
    QTRY_VERIFY(list->property("contentHeight").toReal() > 3 * list->height());
    QTRY_VERIFY(find(QStringLiteral("streamingBubble"))
                    ->property("content")
                    .toString()
                    .contains(QLatin1String("Line 59")));
    const auto atEnd = [list] {
        return list->property("contentY").toReal() + list->height()
            >= list->property("contentHeight").toReal() + list->property("originY").toReal() - 1;
    };
    QTRY_VERIFY2(find(QStringLiteral("streamingBubble")) && atEnd(),
        qPrintable(
            QStringLiteral("contentY %1 height %2 contentHeight %3 originY %4 follow %5 near %6")
                .arg(list->property("contentY").toReal())
                .arg(list->height())
                .arg(list->property("contentHeight").toReal())
                .arg(list->property("originY").toReal())
                .arg(list->property("followStream").toBool())
                .arg(list->property("nearBottom").toBool())));
    click(QStringLiteral("stopButton"));
}

#include "tst_chatscreen.moc"
