/*
 * Tests the expansion of macros such as {{char}} in a text, and the search for macros still
 * present in one. The tests hand the processor a context of names, card fields and history values,
 * along with a fixed or counting clock where the time matters. Expansion works in steps of fixed
 * order, so a value inserted by one step can be expanded by a later step but not by an earlier
 * one. Several expected texts depend on that order and change if the steps are moved. The search
 * is static and needs neither context nor clock.
 */
#include "domain/services/macroprocessor.h"

#include <QRegularExpression>
#include <QTest>

// A fixed instant: Friday, 7 March 2025, 09:05 local time.
static QDateTime fixedNow()
{
    // The 42 seconds should leave no trace, as {{time}} gives "09:05".
    return QDateTime(QDate(2025, 3, 7), QTime(9, 5, 42));
}

static MacroContext sampleContext()
{
    MacroContext context;
    context.charName = QStringLiteral("Aria");
    context.userName = QStringLiteral("Sam");
    context.description = QStringLiteral("a lighthouse keeper");
    context.personality = QStringLiteral("stubborn");
    context.scenario = QStringLiteral("a storm");
    context.persona = QStringLiteral("a sailor");
    // Contains a macro on purpose: it shows whether inserted example text is expanded again.
    context.mesExamples = QStringLiteral("{{char}}: Hello.");
    context.lastMessage = QStringLiteral("last words");
    context.lastUserMessage = QStringLiteral("user words");
    return context; // no assistant message in this history
}

class TestMacroProcessor : public QObject {
    Q_OBJECT

private slots:
    void process_data();
    void process();
    void emptyTextDoesNotReadTheClock();
    void randomPicksOneOptionPerOccurrence();
    void findUnresolvedMacros_data();
    void findUnresolvedMacros();
    void invalidUtf16IsExpandedLikeAnyText();
    void hugeAndSelfReferencingTextsFinish();
};

void TestMacroProcessor::process_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("plain") << "no macros here"
                           << "no macros here";
    QTest::newRow("char and user any case") << "{{char}} {{CHAR}} {{Char}} meets {{user}} {{User}}"
                                            << "Aria Aria Aria meets Sam Sam";
    QTest::newRow("angle macros any case") << "<USER> <user> <BOT> <CHAR> <char>"
                                           << "Sam Sam Aria Aria Aria";
    // The {{char}} from the example messages survives, because names are replaced before the card
    // fields are inserted.
    QTest::newRow("card fields")
        << "{{description}}|{{personality}}|{{scenario}}|{{persona}}|{{mesExamples}}"
        << "a lighthouse keeper|stubborn|a storm|a sailor|{{char}}: Hello.";
    QTest::newRow("newline") << "a{{newline}}b{{NEWLINE}}c"
                             << "a\nb\nc";
    QTest::newRow("clock") << "{{time}} {{date}} {{weekday}}"
                           << "09:05 2025-03-07 Friday";
    QTest::newRow("present history values") << "{{lastMessage}}/{{lastUserMessage}}"
                                            << "last words/user words";
    // A history value that is not set leaves its macro standing, unlike {{group}} below, which is
    // replaced by nothing.
    QTest::newRow("absent history value stays") << "{{lastCharMessage}}"
                                                << "{{lastCharMessage}}";
    QTest::newRow("single random option") << "{{random::only}}"
                                          << "only";
    // The options of a random macro must be on one line. With a line feed inside, the text is left
    // as it is, whereas a comment may span lines.
    QTest::newRow("random cannot span lines") << "{{random::a\nb}}"
                                              << "{{random::a\nb}}";
    QTest::newRow("charIfNotGroup and group") << "{{charIfNotGroup}}[{{group}}]"
                                              << "Aria[]";
    QTest::newRow("unknown macros stay") << "{{original}} {{foo}} {{}}"
                                         << "{{original}} {{foo}} {{}}";
    QTest::newRow("values are literal") << "{{user}}"
                                        << "Sam";
    // Comments.
    QTest::newRow("comment before text") << "{{// note}}Hello"
                                         << "Hello";
    QTest::newRow("multi-line comment") << "a{{// one\ntwo\n}}b"
                                        << "ab";
    QTest::newRow("unclosed comment stays") << "a {{// open"
                                            << "a {{// open";
    // The comment ends at the first "}}", the marker's own: the marker goes with it.
    QTest::newRow("trim inside a comment") << "a\n\n{{// {{trim}} }}\n\nb"
                                           << "a\n\n }}\n\nb";
    // Trim markers eat line feeds only.
    QTest::newRow("trim between blank lines") << "before\n\n{{trim}}\n\nafter"
                                              << "beforeafter";
    // The marker is recognised in any case. The space on each side of it stays, which makes two in
    // a row.
    QTest::newRow("upper-case trim keeps spaces") << "a {{TRIM}} b"
                                                  << "a  b";
    QTest::newRow("two trims") << "a\n{{trim}}\nb\n{{trim}}\nc"
                               << "abc";
    // Values inserted by a step are expanded by later steps only.
    QTest::newRow("description with a later macro") << "{{description}}"
                                                    << "a lighthouse keeper";
    // Text that looks like a back-reference or a pattern must pass through unchanged while the
    // macro beside it is still expanded.
    QTest::newRow("regex metacharacters stay literal") << "$1 \\1 (.*) {{char}}"
                                                       << "$1 \\1 (.*) Aria";
}

void TestMacroProcessor::process()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The clock is passed in as a function, which makes the date and time rows independent of the
    // day of the run.
    const MacroProcessor macros(&fixedNow);
    QCOMPARE(macros.process(text, sampleContext()), expected);
}

void TestMacroProcessor::emptyTextDoesNotReadTheClock()
{
    // Counts the calls of the clock through the lambda's reference.
    int reads = 0;
    const MacroProcessor macros([&reads] {
        ++reads;
        return fixedNow();
    });
    QCOMPARE(macros.process(QString(), sampleContext()), QString());
    QCOMPARE(reads, 0);
    // One reading serves every clock macro of one expansion.
    macros.process(QStringLiteral("{{time}} {{date}} {{weekday}} {{time}}"), sampleContext());
    // The total over both calls: none for the empty text and one for the text with four clock
    // macros.
    QCOMPARE(reads, 1);
}

void TestMacroProcessor::randomPicksOneOptionPerOccurrence()
{
    const MacroProcessor macros;
    QSet<QString> seen;
    // The draw is random, so it is repeated. Were both options equally likely, 200 draws would
    // miss one of them with a chance of about 1 in 2 to the power of 199.
    for (int i = 0; i < 200; ++i) {
        // The text after the last "::" is an option too, so this offers "a" and an empty text.
        const QString result = macros.process(QStringLiteral("{{random::a::}}"), sampleContext());
        QVERIFY2(result == QLatin1String("a") || result.isEmpty(), qPrintable(result));
        seen.insert(result);
    }
    QCOMPARE(seen.size(), 2); // both options, the empty one included, do come up
    // The pattern accepts any of the four pairs, since each occurrence makes its own draw and they
    // need not agree.
    const QString two
        = macros.process(QStringLiteral("{{Random::x::y}}-{{random::x::y}}"), sampleContext());
    QVERIFY(QRegularExpression(QStringLiteral("^[xy]-[xy]$")).match(two).hasMatch());
    // A value that holds a random macro gets expanded by the later random step.
    MacroContext context = sampleContext();
    // Card fields are inserted before the random step, so this macro is still expanded. With one
    // option the result is certain.
    context.description = QStringLiteral("{{random::calm}}");
    QCOMPARE(macros.process(QStringLiteral("{{description}}"), context), QStringLiteral("calm"));
}

void TestMacroProcessor::findUnresolvedMacros_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Works on the text alone, so {{char}} is listed although process() would replace it. The
    // comment is not listed, and the repeated {{foo}} appears once, in order of first appearance.
    QTest::newRow("known and unknown, once each")
        << "{{char}} {{foo}} {{// a comment}} {{foo}}"
        << QStringList { QStringLiteral("{{char}}"), QStringLiteral("{{foo}}") };
    QTest::newRow("empty braces are no macro") << "{{}} {x}" << QStringList();
    QTest::newRow("spans lines") << "{{a\nb}}" << QStringList { QStringLiteral("{{a\nb}}") };
    QTest::newRow("unclosed") << "{{open" << QStringList();
}

void TestMacroProcessor::findUnresolvedMacros()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(MacroProcessor::findUnresolvedMacros(text), expected);
}

void TestMacroProcessor::invalidUtf16IsExpandedLikeAnyText()
{
    // A lone high surrogate, as a truncated paste leaves it, and a lone low one.
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    const MacroProcessor macros(&fixedNow);
    // The comment vanishes, {{char}} becomes "Aria", the marker takes both line feeds with it, and
    // the random macro yields its single option, the lone high surrogate.
    const QString text = high + QStringLiteral("{{// c}}{{char}}\n{{trim}}\n") + low
        + QStringLiteral("{{random::") + high + QStringLiteral("}}");
    QCOMPARE(macros.process(text, sampleContext()), high + QStringLiteral("Aria") + low + high);
    QCOMPARE(MacroProcessor::findUnresolvedMacros(high + QStringLiteral("{{x}}")),
        QStringList { QStringLiteral("{{x}}") });
}

void TestMacroProcessor::hugeAndSelfReferencingTextsFinish()
{
    const MacroProcessor macros(&fixedNow);
    MacroContext context = sampleContext();
    // Values that name themselves and each other: every step runs once, so nothing loops.
    context.charName = QStringLiteral("{{char}}{{user}}");
    context.userName = QStringLiteral("{{user}}{{char}}");
    // The name step first gives "{{char}}{{user}}|{{user}}". The user step then turns both
    // {{user}} into "{{user}}{{char}}", and the new {{char}} stays because its step is over.
    QCOMPARE(macros.process(QStringLiteral("{{char}}|{{user}}"), context),
        QStringLiteral("{{char}}{{user}}{{char}}|{{user}}{{char}}"));

    // Each of the 20000 lines holds a name, a random macro and a comment, so a complete run leaves
    // one "Aria" per line and no opening braces.
    const QString huge = QStringLiteral("{{char}} {{random::a::b}} {{// x}}\n").repeated(20000);
    const QString result = macros.process(huge, sampleContext());
    QCOMPARE(result.count(QStringLiteral("Aria")), 20000);
    QVERIFY(!result.contains(QStringLiteral("{{")));
}

// A console application is enough here; the include below supplies the moc code for the class in
// this .cpp file.
QTEST_GUILESS_MAIN(TestMacroProcessor)
#include "tst_macroprocessor.moc"
