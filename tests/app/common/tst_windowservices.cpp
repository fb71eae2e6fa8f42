/*
 * Checks the two services through which screens reach the user: questions that need a yes or no,
 * and short notices. A question announces itself with an id, and the reply must name that id; each
 * question's callback runs exactly once, whichever way the question ends. The notice methods all
 * lead to one signal that carries icon, title, message, tone and duration, so the second test
 * compares whole argument lists.
 */
#include "app/common/confirmationcenter.h"
#include "app/common/noticecenter.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// The window's notices and confirmations, as every screen reaches them.
class TestWindowServices : public QObject {
    Q_OBJECT

private slots:
    void everyQuestionIsAnsweredOnce();
    void noticesCarryTheirKind();
};

void TestWindowServices::everyQuestionIsAnsweredOnce()
{
    // On the heap so that the test can destroy it while a question is still open.
    auto center = std::make_unique<ConfirmationCenter>();
    QSignalSpy requested(center.get(), &ConfirmationCenter::requested);
    QList<QPair<QString, bool>> answers;
    // Makes a callback that appends its own name and the reply to one shared list. A callback that
    // ran twice, or not at all, would show up as a wrong last entry or a wrong total.
    const auto record = [&answers](const QString& name) {
        return [&answers, name](bool confirmed) { answers.append({ name, confirmed }); };
    };

    center->ask(QStringLiteral("Delete Message"), QStringLiteral("Sure?"), QStringLiteral("Delete"),
        record(QStringLiteral("first")));
    QCOMPARE(requested.size(), 1);
    const int first = requested.at(0).at(0).toInt();
    QCOMPARE(requested.at(0).at(3).toString(), QStringLiteral("Delete"));
    center->answer(first, true);
    center->answer(first, true); // a second reply changes nothing
    QCOMPARE(answers, (QList<QPair<QString, bool>> { { "first", true } }));

    // A new question while one is open: the open one is answered no.
    center->ask({}, {}, QStringLiteral("Clear"), record(QStringLiteral("second")));
    center->ask({}, {}, QStringLiteral("Delete"), record(QStringLiteral("third")));
    const int second = requested.at(1).at(0).toInt();
    // Uses the id of a question that has already been replaced, so it must not be taken as the
    // answer to "third", which is open now.
    center->answer(second, true); // too late: it has its answer
    QCOMPARE(answers.last(), (QPair<QString, bool> { "second", false }));

    // Taken away (the page that asked is leaving): answered no, the dialog told to close, and
    // nothing more when nothing is open.
    QSignalSpy dismissed(center.get(), &ConfirmationCenter::dismissed);
    // Asking again closes "third" with a no. The spy on dismissed is already listening, and its
    // count of one further down shows that replacing a question does not emit that signal.
    center->ask({}, {}, QStringLiteral("Restore"), record(QStringLiteral("dismissed")));
    QCOMPARE(answers.last(), (QPair<QString, bool> { "third", false }));
    const int dismissedId = requested.last().at(0).toInt();
    center->dismiss();
    center->dismiss();
    // The id belongs to a question that was dismissed, so the yes arrives too late and the
    // recorded no stays.
    center->answer(dismissedId, true);
    QCOMPARE(answers.last(), (QPair<QString, bool> { "dismissed", false }));
    QCOMPARE(dismissed.size(), 1);
    QCOMPARE(dismissed.at(0).at(0).toInt(), dismissedId);

    // Nobody left to answer: the open question is answered no.
    center->ask({}, {}, QStringLiteral("Delete"), record(QStringLiteral("last")));
    // The destructor itself has to call the waiting callback, as nothing can reply once the center
    // is gone.
    center.reset();
    QCOMPARE(answers.last(), (QPair<QString, bool> { "last", false }));
    // Five questions, five answers: one yes for "first" and a no for each of the other four.
    QCOMPARE(answers.size(), 5);
}

void TestWindowServices::noticesCarryTheirKind()
{
    NoticeCenter notices;
    QSignalSpy raised(&notices, &NoticeCenter::raised);
    notices.show(QStringLiteral("Chat exported"));
    // A duration of 0 does not mean an instant notice: the expected value below is 4000, the same
    // as when no duration is given.
    notices.showFailure(QStringLiteral("Failed to export chat"), 0);
    // The only call with an icon and a title. Without a duration it gets 8000, twice what the
    // plain notices get.
    notices.showError(QStringLiteral("key_off"), QStringLiteral("Authentication Failed"),
        QStringLiteral("Your API key was rejected."));
    notices.showSuccess(QStringLiteral("Settings saved"));
    notices.showWarning(QStringLiteral("No models returned."), 4000);
    QCOMPARE(raised.size(), 5);
    // icon, title, message, tone, duration
    constexpr int plain = int(NoticeCenter::Tone::Plain);
    // The signal carries the tone as an int, so the expected values are cast to int to compare
    // equal inside a QVariant list.
    constexpr int success = int(NoticeCenter::Tone::Success);
    constexpr int warning = int(NoticeCenter::Tone::Warning);
    constexpr int failure = int(NoticeCenter::Tone::Failure);
    QCOMPARE(
        raised.at(0), (QList<QVariant> { QString(), QString(), "Chat exported", plain, 4000 }));
    QCOMPARE(raised.at(1),
        (QList<QVariant> { QString(), QString(), "Failed to export chat", failure, 4000 }));
    QCOMPARE(raised.at(2),
        (QList<QVariant> {
            "key_off", "Authentication Failed", "Your API key was rejected.", failure, 8000 }));
    QCOMPARE(
        raised.at(3), (QList<QVariant> { QString(), QString(), "Settings saved", success, 4000 }));
    QCOMPARE(raised.at(4),
        (QList<QVariant> { QString(), QString(), "No models returned.", warning, 4000 }));
}

QTEST_GUILESS_MAIN(TestWindowServices)
#include "tst_windowservices.moc"
