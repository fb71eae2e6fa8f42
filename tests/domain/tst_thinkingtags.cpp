/*
 * Checks that ThinkingTagParser separates thinking from reply text, both while the text arrives in
 * pieces and when it is there in full. The streaming tests carry one State from call to call of
 * processDelta(), and streamed() settles what is still pending once the text is used up. The rows
 * of streamedAtAnyBoundary() run with each piece size from one character to the whole text, so
 * tags get cut at different places while the result has to stay the same. The complete-text tests
 * call extractFromComplete(), whose rules for several blocks and for unclosed blocks differ from
 * those of the stream.
 */
#include "domain/services/thinkingtagparser.h"

#include <QTest>

// Qt Test pairs slots by name: X_data() fills the table and X() runs once for each of its rows.
// Renaming only one of the two breaks the pair.
class TestThinkingTags : public QObject {
    Q_OBJECT

private slots:
    void streamedAtAnyBoundary_data();
    void streamedAtAnyBoundary();
    void thinkingFillsBeforeTheReply();
    void completeExtraction_data();
    void completeExtraction();
};

namespace {

// Feeds `text` in pieces of `size` characters and flushes what is held back at the end, as a
// finished stream does.
std::pair<QString, QString> streamed(const QString& text, int size)
{
    // The state has to go back in with the next piece. A tag cut into "<th" and "ink>" can only be
    // recognised with what the earlier call left in it.
    ThinkingTagParser::State state;
    for (qsizetype at = 0; at < text.size(); at += size)
        state = ThinkingTagParser::processDelta(state, text.mid(at, size));
    // Held-back text outside a block turns out to be reply text, so "Hi <th" keeps its "<th".
    // Inside a block it is left out, which is why the "</thi" of an unclosed block shows up
    // nowhere.
    if (!state.inThinking)
        state.content += state.pending;
    return { state.content, state.thinking };
}

} // namespace

void TestThinkingTags::streamedAtAnyBoundary_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("thinking");

    QTest::newRow("think block") << "<think>plan</think>Hello"
                                 << "Hello"
                                 << "plan";
    // The closing tag need not carry the same name as the opening one.
    QTest::newRow("any case, mixed names") << "<THINKING>a</Reasoning>b"
                                           << "b"
                                           << "a";
    QTest::newRow("less-than and space") << "a < b"
                                         << "a < b"
                                         << "";
    // A letter after "<" could be the start of a tag name, so the parser must give the text back
    // once it sees that no tag follows.
    QTest::newRow("less-than before a letter") << "x<y"
                                               << "x<y"
                                               << "";
    QTest::newRow("cut-off tag at the end") << "Hi <th"
                                            << "Hi <th"
                                            << "";
    QTest::newRow("unclosed block drops held text") << "Hi<think>abc</thi"
                                                    << "Hi"
                                                    << "abc";
    // Streamed blocks are joined without a separator, "x" and "y" to "xy". Complete extraction
    // puts an empty line between them instead.
    QTest::newRow("block in the middle") << "A<think>x</think>B<think>y</think>C"
                                         << "ABC"
                                         << "xy";
    QTest::newRow("no tags") << "Plain reply."
                             << "Plain reply."
                             << "";
    // A high surrogate without its partner must come through unchanged and must not hide the tag
    // right after it.
    QTest::newRow("lone surrogate") << "a" + QString(QChar(0xD800)) + "<think>t</think>b"
                                    << "a" + QString(QChar(0xD800)) + "b"
                                    << "t";
}

void TestThinkingTags::streamedAtAnyBoundary()
{
    QFETCH(QString, text);
    QFETCH(QString, content);
    QFETCH(QString, thinking);
    // The "think block" row has 24 characters and so makes 24 runs, the last one with the whole
    // text in a single piece.
    for (int size = 1; size <= text.size(); ++size) {
        const auto [gotContent, gotThinking] = streamed(text, size);
        QVERIFY2(gotContent == content && gotThinking == thinking,
            qPrintable(
                QStringLiteral("pieces of %1: [%2] [%3]").arg(size).arg(gotContent, gotThinking)));
    }
}

void TestThinkingTags::thinkingFillsBeforeTheReply()
{
    // One character at a time: the thinking grows first, then the reply, never both at once.
    const QString text = QStringLiteral("<think>plan</think>Hello");
    ThinkingTagParser::State state;
    QStringList steps;
    for (const QChar c : text) {
        state = ThinkingTagParser::processDelta(state, QString(c));
        // A step reads "thinking|content": "pl|" after the input "<think>pl", and "plan|He" once
        // "</think>He" has followed.
        steps << state.thinking + QLatin1Char('|') + state.content;
    }
    // Nothing is flushed after the loop, so the parser itself must have released all of "Hello" by
    // the last character.
    QCOMPARE(steps.last(), QStringLiteral("plan|Hello"));
    QVERIFY(steps.contains(QStringLiteral("pl|")));
    QVERIFY(steps.contains(QStringLiteral("plan|He")));
}

void TestThinkingTags::completeExtraction_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepWhitespace");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("thinking");

    QTest::newRow("block then answer")
        << "  <think> plan </think>\n\nAnswer.  " << false << "Answer."
        << "plan";
    // The flag only concerns the reply: the two leading spaces and the line breaks stay, while the
    // thinking is still trimmed to "plan".
    QTest::newRow("continuation keeps whitespace")
        << "  <think> plan </think>\n\nAnswer.  " << true << "  \n\nAnswer.  "
        << "plan";
    QTest::newRow("two blocks") << "<think>a</think>x<reasoning>b</REASONING>y" << false << "xy"
                                << "a\n\nb";
    QTest::newRow("multi-line thinking") << "<thinking>one\ntwo</thinking>ok" << false << "ok"
                                         << "one\ntwo";
    // Without a closing tag the text stays in the reply, tag included. The stream, which cannot
    // look ahead, counts such text as thinking.
    QTest::newRow("unclosed stays") << "<think>never closed" << false << "<think>never closed"
                                    << "";
    // The first closing tag ends the block, and the second one is left in the reply as ordinary
    // text.
    QTest::newRow("shortest match") << "<think>a</think>b</think>c" << false << "b</think>c"
                                    << "a";
    QTest::newRow("lone surrogate") << "<think>" + QString(QChar(0xDC00)) + "</think>x" << false
                                    << "x" << QString(QChar(0xDC00));
}

void TestThinkingTags::completeExtraction()
{
    QFETCH(QString, text);
    QFETCH(bool, keepWhitespace);
    QFETCH(QString, content);
    QFETCH(QString, thinking);
    const auto extracted = ThinkingTagParser::extractFromComplete(text, keepWhitespace);
    QCOMPARE(extracted.content, content);
    QCOMPARE(extracted.thinking, thinking);
}

QTEST_GUILESS_MAIN(TestThinkingTags)
#include "tst_thinkingtags.moc"
