// The text helpers of chat messages: placeholders, role-play syntax and chat Markdown.
#include "core/extensions/stringx.h"
#include "core/utils/markdownrenderer.h"
#include "core/utils/streamingmarkdown.h"
#include "core/utils/syntaxparser.h"

#include <QRegularExpression>
#include <QTest>

using Kind = MarkdownBlock::Kind;
using Spans = QList<SyntaxSpan>;
using Blocks = QList<MarkdownBlock>;

// The data tables hand lists of these two types to QTest::addColumn and QFETCH, which carry values
// by meta-type. QList takes its own meta-type from that of its element.
Q_DECLARE_METATYPE(SyntaxSpan)
Q_DECLARE_METATYPE(MarkdownBlock)

namespace {

// Both colours come back letter for letter in codeSpan, so a change here needs the same change
// there.
const InlineCodeStyle codeStyle { QStringLiteral("#ffd4a24c"), QStringLiteral("#80101010") };
// Compared as an exact string, in expected tables and in the list of allowed tags, so the order of
// the attributes and the spacing inside style count.
const QString tableStart
    = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"6\" "
                     "style=\"border-style: solid; border-collapse: collapse;\">");
const QString codeSpan = QStringLiteral(
    "<span style=\"font-family: monospace; color: #ffd4a24c; background-color: #80101010;\">");

SyntaxSpan plain(const QString& text)
{
    return { text, SyntaxCategory::plain };
}
// The quotation marks stay in the text of a dialogue span, whereas the asterisks of action and
// bold spans are dropped: "Hello," keeps its quotes, *walks over* becomes just walks over.
SyntaxSpan dialogue(const QString& text)
{
    return { text, SyntaxCategory::dialogue };
}
SyntaxSpan action(const QString& text)
{
    return { text, SyntaxCategory::action };
}
SyntaxSpan bold(const QString& text)
{
    return { text, SyntaxCategory::boldEmphasis };
}

// Fields left out of these initialisers take the defaults of MarkdownBlock, and describe prints
// them too, so a stray heading level or list depth in a paragraph fails the comparison.
MarkdownBlock paragraph(const QString& html, int quoteDepth = 0)
{
    return { .kind = Kind::paragraph, .html = html, .quoteDepth = quoteDepth };
}
MarkdownBlock heading(int level, const QString& html)
{
    return { .kind = Kind::heading, .html = html, .headingLevel = level };
}
// A bullet item has number 0. A further paragraph of the same item is a block of its own with
// first set to false, as in item("more", 1, false, 0, false).
MarkdownBlock item(
    const QString& html, int depth, bool ordered = false, int number = 0, bool first = true)
{
    return { .kind = Kind::listItem,
        .html = html,
        .listDepth = depth,
        .ordered = ordered,
        .number = number,
        .firstOfItem = first };
}
// The html field holds raw text for this kind: a & b is expected as it stands, where a paragraph
// would have &amp;amp; in its place.
MarkdownBlock code(const QString& text)
{
    return { .kind = Kind::codeBlock, .html = text };
}
MarkdownBlock rule()
{
    return { .kind = Kind::rule };
}
// A whole table is one block, so rows has to bring its own tr, th and td tags; only the outer
// table tag is added here.
MarkdownBlock table(const QString& rows, int quoteDepth = 0)
{
    return {
        .kind = Kind::table, .html = tableStart + rows + "</table>", .quoteDepth = quoteDepth
    };
}

// Gives one line per block, so that a failed comparison shows readable text with the differing
// field in it rather than just two unequal lists.
QString describe(const Blocks& blocks)
{
    QStringList lines;
    for (const MarkdownBlock& block : blocks) {
        // The block's text goes in last. Each arg call replaces the lowest marker left in the
        // string, so a sequence like %2 inside the text would be filled by a later call if the
        // text came earlier.
        lines << QStringLiteral("%1 h%2 d%3 o%4 n%5 f%6 q%7 [%8]")
                     .arg(int(block.kind))
                     .arg(block.headingLevel)
                     .arg(block.listDepth)
                     .arg(block.ordered)
                     .arg(block.number)
                     .arg(block.firstOfItem)
                     .arg(block.quoteDepth)
                     .arg(block.html);
    }
    return lines.join(QLatin1Char('\n'));
}

// A reply with every kind of block, lists that continue after blank lines, a fence holding
// blank lines and unindented text, and numbering that depends on earlier items.
const QString longReply = QStringLiteral(
    "# The *tower*\n\nShe climbs the stairs. **Slowly.**\nThe door creaks.\n\n"
    "1. first\n2. second\n\n1. third, loose\n\n   more of the third\n\nAfter the list.\n\n"
    "```cpp\nint main()\n\nNot a paragraph\n- nor an item\n```\n\nText after the fence.\n"
    "> a quote\n> - with an item\n\n---\n\n- a\n  - nested `code`\n- b\n\n"
    "~~~\nunclosed <img src=\"http://127.0.0.1:1/x\">\n\nstill code\n");

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name plus _data first to
// fill its rows. A test renamed without its _data slot would lose its table.
class TestChatText : public QObject {
    Q_OBJECT

private slots:
    void replacesPlaceholders_data();
    void replacesPlaceholders();
    void parsesSyntax_data();
    void parsesSyntax();
    void parseIsCached();
    void rendersBlocks_data();
    void rendersBlocks();
    void neverEmitsLoadingMarkup_data();
    void neverEmitsLoadingMarkup();
    void streamedPrefixesRenderAsWholeTexts_data();
    void streamedPrefixesRenderAsWholeTexts();
    void keepsFinishedBlocksWhileStreaming();
};

void TestChatText::replacesPlaceholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("both") << "{{char}} greets {{user}}."
                          << "Mira greets Sam.";
    QTest::newRow("any case") << "{{CHAR}} and {{User}} and {{cHaR}}"
                              << "Mira and Sam and Mira";
    // Two placeholders with nothing between them: the search has to go on right behind the text it
    // has just replaced.
    QTest::newRow("every occurrence") << "{{user}}{{user}}"
                                      << "SamSam";
    // An unknown name in double braces and a known one in single braces both stay as typed.
    QTest::newRow("no placeholders") << "plain {{other}} {char}"
                                     << "plain {{other}} {char}";
    QTest::newRow("empty") << ""
                           << "";
}

void TestChatText::replacesPlaceholders()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StringX::replacePlaceholders(text, QStringLiteral("Mira"), QStringLiteral("Sam")),
        expected);
}

void TestChatText::parsesSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Spans>("spans");

    // The spaces around the quoted speech belong to no marker and become plain text, so the first
    // gap is a span of its own and the second merges with the words after it.
    QTest::newRow("action, dialogue, bold")
        << "*walks over* \"Hello,\" she said. **Stop.**"
        << Spans { action("walks over"), plain(" "), dialogue("\"Hello,\""), plain(" she said. "),
               bold("Stop.") };
    QTest::newRow("empty") << "" << Spans {};
    QTest::newRow("plain only") << "just words" << Spans { plain("just words") };
    // Asterisks with nothing between them are literal text, not an empty bold or action span.
    QTest::newRow("three asterisks alone") << "***" << Spans { plain("***") };
    QTest::newRow("two asterisks alone") << "**" << Spans { plain("**") };
    QTest::newRow("unmatched quote") << "say \"hi" << Spans { plain("say \"hi") };
    // A line break ends the chance of an action, so the asterisks stay in the plain text. The next
    // row shows that dialogue may run across one.
    QTest::newRow("action across a line break") << "*a\nb*" << Spans { plain("*a\nb*") };
    QTest::newRow("dialogue across a line break") << "\"a\nb\"" << Spans { dialogue("\"a\nb\"") };
    // Three or four asterisks on each side give the same bold span as two, and the whole run is
    // dropped, with none left over in the neighbouring text.
    QTest::newRow("triple asterisks are bold")
        << "x ***loud*** y" << Spans { plain("x "), bold("loud"), plain(" y") };
    QTest::newRow("longer runs are bold too") << "****big****" << Spans { bold("big") };
    // A pair of quotes with no text between them is no dialogue. It joins the words that follow,
    // which makes one plain span and not two.
    QTest::newRow("empty quotes stay plain") << "\"\" ok" << Spans { plain("\"\" ok") };
    QTest::newRow("actions side by side")
        << "*a* *b*" << Spans { action("a"), plain(" "), action("b") };
    QTest::newRow("bold in an action's place")
        << "**a** and *b*" << Spans { bold("a"), plain(" and "), action("b") };
    QTest::newRow("quote inside an action belongs to the action")
        << "*says \"x\"*" << Spans { action("says \"x\"") };
}

void TestChatText::parsesSyntax()
{
    QFETCH(QString, text);
    QFETCH(Spans, spans);
    QCOMPARE(parseSyntax(text), spans);
}

void TestChatText::parseIsCached()
{
    // More texts than the cache holds, then the first again: the answers never change.
    const QString first = QStringLiteral("*first* text");
    const Spans expected = parseSyntax(first);
    // Each pass parses a different text, "0" to "249" in quotes, so none of them can be answered
    // from the entry of another.
    for (int i = 0; i < 250; ++i)
        parseSyntax(QStringLiteral("\"%1\"").arg(i));
    QCOMPARE(parseSyntax(first), expected);
    // Two calls in a row, where the second may be answered from the cache, must agree just as a
    // fresh parse does.
    QCOMPARE(parseSyntax(first), parseSyntax(first));
}

void TestChatText::rendersBlocks_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<Blocks>("blocks");

    QTest::newRow("empty") << "" << Blocks {};
    // A single line break becomes a space, two spaces before the break make it a br, and a blank
    // line starts a new block.
    QTest::newRow("paragraphs, soft and hard breaks")
        << "one\ntwo  \nthree\n\nnext"
        << Blocks { paragraph("one two<br>three"), paragraph("next") };
    QTest::newRow("emphasis and code")
        << "**b** *i* `x < y`"
        << Blocks { paragraph("<b>b</b> <i>i</i> " + codeSpan + "x &lt; y</span>") };
    QTest::newRow("headings") << "# One\n## Two\n### Three\n###### Six"
                              << Blocks { heading(1, "One"), heading(2, "Two"), heading(3, "Three"),
                                     heading(6, "Six") };
    QTest::newRow("bullet list with nesting")
        << "- a\n- b\n  - c\n- d"
        << Blocks { item("a", 1), item("b", 1), item("c", 2), item("d", 1) };
    // Only the first number counts, here 3. The later ones are counted on from it, so the item
    // typed as 1 is expected as 5.
    QTest::newRow("ordered list from its start number")
        << "3. a\n4. b\n1. c"
        << Blocks { item("a", 1, true, 3), item("b", 1, true, 4), item("c", 1, true, 5) };
    // The second paragraph of the item comes out as another list item block at the same depth with
    // firstOfItem false, which tells a view not to draw a second bullet.
    QTest::newRow("loose item with two paragraphs")
        << "- a\n\n  more\n- b"
        << Blocks { item("a", 1), item("more", 1, false, 0, false), item("b", 1) };
    // The language word after the fence is dropped, the blank line inside is kept, and the text
    // ends without a line break.
    QTest::newRow("code block keeps its text raw")
        << "```js\nif (a < b) {\n\n  x();\n}\n```" << Blocks { code("if (a < b) {\n\n  x();\n}") };
    QTest::newRow("indented code") << "    a & b\n" << Blocks { code("a & b") };
    QTest::newRow("block quote") << "> a\n>\n> b\n\nc"
                                 << Blocks { paragraph("a", 1), paragraph("b", 1), paragraph("c") };
    QTest::newRow("rule") << "a\n\n---\n\nb" << Blocks { paragraph("a"), rule(), paragraph("b") };
    // Decoding happens once and escaping afterwards. &amp;lt; decodes to the text &lt;, which is
    // written as &amp;lt; again, while &#60; decodes to a bare angle bracket and is written as
    // &lt;. An unknown entity is ordinary text, so its ampersand is escaped.
    QTest::newRow("entities decoded and escaped again")
        << "&amp;lt; &copy; &#60;b&#62; &unknown;"
        << Blocks { paragraph("&amp;lt; \u00a9 &lt;b&gt; &amp;unknown;") };
    // Address and title are dropped, but emphasis inside the label survives. For an image, in the
    // next row, the emphasis goes as well and just the words remain.
    QTest::newRow("link is its text") << "see [the *map*](http://127.0.0.1:9/m \"t\")"
                                      << Blocks { paragraph("see the <i>map</i>") };
    QTest::newRow("image is its alt text")
        << "![a *cat*](http://127.0.0.1:9/y)" << Blocks { paragraph("a cat") };
    // The last row has one cell for three columns. The two missing ones are filled with empty
    // cells that still carry the alignment of their column.
    QTest::newRow("table with its alignments")
        << "| Street | **When** | Cost |\n|:--|:-:|--:|\n| Bell bridge | `midnight` | 2 |\n| a < b "
           "|"
        << Blocks { table("<tr><th align=\"left\">Street</th><th align=\"center\"><b>When</b></th>"
                          "<th align=\"right\">Cost</th></tr>"
                          "<tr><td align=\"left\">Bell bridge</td><td align=\"center\">"
               + codeSpan
               + "midnight</span></td><td align=\"right\">2</td></tr>"
                 "<tr><td align=\"left\">a &lt; b</td><td align=\"center\"></td>"
                 "<td align=\"right\"></td></tr>") };
    // A delimiter without colons means left, written out as an attribute. The table itself carries
    // the quote depth.
    QTest::newRow("table after a paragraph, in a quote")
        << "Routes:\n\n> | a | b |\n> |---|---|\n> | 1 | 2 |"
        << Blocks { paragraph("Routes:"),
               table("<tr><th align=\"left\">a</th><th align=\"left\">b</th></tr>"
                     "<tr><td align=\"left\">1</td><td align=\"left\">2</td></tr>",
                   1) };
    QTest::newRow("pipes without a delimiter row stay text")
        << "| a | b |\n| 1 | 2 |" << Blocks { paragraph("| a | b | | 1 | 2 |") };
    // Tags are escaped, quotation marks included, and the line breaks between them turn into
    // spaces as in any paragraph.
    QTest::newRow("raw html block is text")
        << "<div onclick=\"x\">\n<script>alert(1)</script>\n</div>"
        << Blocks { paragraph("&lt;div onclick=&quot;x&quot;&gt; "
                              "&lt;script&gt;alert(1)&lt;/script&gt; &lt;/div&gt;") };
}

void TestChatText::rendersBlocks()
{
    QFETCH(QString, markdown);
    QFETCH(Blocks, blocks);
    const Blocks rendered = renderMarkdown(markdown, codeStyle);
    QCOMPARE(describe(rendered), describe(blocks));
}

void TestChatText::neverEmitsLoadingMarkup_data()
{
    QTest::addColumn<QString>("markdown");

    const QString server = QStringLiteral("http://127.0.0.1:8/");
    QTest::newRow("img tag") << "<img src=\"" + server + "x\">";
    QTest::newRow("inline img tag") << "look <img src=\"" + server + "x\"> here";
    QTest::newRow("markdown image") << "![a](" + server + "y)";
    QTest::newRow("reference image") << "![a][r]\n\n[r]: " + server + "y";
    QTest::newRow("link") << "[t](" + server + "z)";
    QTest::newRow("autolink") << "<" + server + "z>";
    QTest::newRow("script") << "<script src=\"" + server + "s\"></script>";
    QTest::newRow("style") << "<style>p { background: url(" + server + "b) }</style>";
    QTest::newRow("link tag") << "<link rel=\"stylesheet\" href=\"" + server + "c\">";
    QTest::newRow("inside emphasis") << "*<img src=\"" + server + "x\">*";
    QTest::newRow("inside code span") << "`<img src=\"" + server + "x\">`";
    QTest::newRow("inside a list") << "- <a href=\"" + server + "a\">a</a>";
    QTest::newRow("inside a table")
        << "| <img src=\"" + server + "x\"> | ![a](" + server + "y) |\n|---|---|\n| <b>c</b> | d |";
}

void TestChatText::neverEmitsLoadingMarkup()
{
    QFETCH(QString, markdown);
    // The only tags a block may hold are the ones the renderer writes itself.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // Tags are compared whole, attributes included, so a known tag with one more attribute fails
    // too. Cells are listed with left alignment alone because the table row of this test has no
    // colons in its delimiter.
    static const QStringList allowed { QStringLiteral("<b>"), QStringLiteral("</b>"),
        QStringLiteral("<i>"), QStringLiteral("</i>"), QStringLiteral("<br>"),
        QStringLiteral("</span>"), codeSpan, tableStart, QStringLiteral("</table>"),
        QStringLiteral("<tr>"), QStringLiteral("</tr>"), QStringLiteral("<th align=\"left\">"),
        QStringLiteral("</th>"), QStringLiteral("<td align=\"left\">"), QStringLiteral("</td>") };
    for (const MarkdownBlock& block : renderMarkdown(markdown, codeStyle)) {
        if (block.kind == Kind::codeBlock)
            continue; // shown as plain text, never as markup
        // Escaped markup contains no angle bracket, so the pattern does not see it: an img tag
        // shown as text passes, a real one is found.
        auto tags = tag.globalMatch(block.html);
        while (tags.hasNext()) {
            const QString found = tags.next().captured();
            QVERIFY2(allowed.contains(found), qPrintable(found));
        }
    }
}

void TestChatText::streamedPrefixesRenderAsWholeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("step");

    QTest::newRow("char by char") << longReply << 1;
    // Steps of seven characters let a prefix end in the middle of a marker, a tag or a fence, and
    // make several constructs arrive in one update.
    QTest::newRow("in chunks") << longReply << 7;
    // By the rules of Markdown a definition further down turns [her] into a link, which renders as
    // its text. The first paragraph therefore changes long after it looked finished, and a
    // renderer that froze it would differ here.
    QTest::newRow("with a reference definition")
        << QStringLiteral("Meet [her].\n\nLater text.\n\n[her]: http://127.0.0.1:9/\n\nEnd.") << 1;
    // The items count 1, 2, 3 although each is typed as 1, so a piece rendered on its own would
    // restart the numbering. After the paragraph a new list begins at 1.
    QTest::newRow("list numbering across blank lines")
        << QStringLiteral("1. a\n\n1. b\n\n1. c\n\nPara\n\n1. d") << 1;
    // The fence is never closed, so the blank lines after it belong to the code and must not be
    // taken as ends of blocks.
    QTest::newRow("fence opened at the end") << QStringLiteral("a\n\n```\nx\n\ny\n\nz") << 1;
    // Prefixes end inside the delimiter row and inside cells, and the last row has one cell for
    // two columns.
    QTest::newRow("a table growing row by row")
        << QStringLiteral("Routes:\n| a | b |\n|---|:-:|\n| 1 | 2 |\n| 3 |\n\nAfter.") << 1;
}

void TestChatText::streamedPrefixesRenderAsWholeTexts()
{
    QFETCH(QString, text);
    QFETCH(int, step);
    // One object sees every prefix in turn, so whatever it keeps from the shorter text is put to
    // the test by the longer one.
    StreamingMarkdown streaming(codeStyle);
    for (qsizetype end = 0; end <= text.size(); end += step) {
        const QString prefix = text.left(end);
        const Blocks expected = renderMarkdown(prefix, codeStyle);
        const Blocks& actual = streaming.update(prefix);
        // The blocks are compared directly and described only when they differ, which spares
        // building long strings for each prefix. QFAIL still reports the position if the two
        // descriptions happen to be equal.
        if (actual != expected) {
            QCOMPARE(describe(actual), describe(expected));
            QFAIL(qPrintable(QStringLiteral("diverged at %1").arg(end)));
        }
    }
    // With a step of 7 the loop can stop short of the end, so the full text is given here. With a
    // step of 1 it is the same text a second time, which must change nothing.
    QCOMPARE(streaming.update(text), renderMarkdown(text, codeStyle));
}

void TestChatText::keepsFinishedBlocksWhileStreaming()
{
    StreamingMarkdown streaming(codeStyle);
    QString text;
    for (int i = 0; i < 50; ++i)
        text += QStringLiteral("Paragraph %1 with *some* words.\n\n").arg(i);
    streaming.update(text);
    QCOMPARE(streaming.blocks().size(), 50);
    // The last paragraphs may still count as open, hence 48 and not 50.
    QVERIFY(streaming.stableBlockCount() >= 48);

    // A text that does not extend the previous one starts over and is still right.
    const QString other = QStringLiteral("# Other\n\ntext\n");
    QCOMPARE(streaming.update(other), renderMarkdown(other, codeStyle));
    // The heading is complete with its line, but the next characters could still continue the
    // paragraph, so one of the two blocks counts as stable.
    QCOMPARE(streaming.stableBlockCount(), 1);
}

// Runs the tests under a QCoreApplication, with no window system needed. The moc file is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestChatText)

#include "tst_chattext.moc"
