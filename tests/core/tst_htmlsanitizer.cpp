/*
 * Checks the conversion of HTML into plain text with light Markdown marks. Each row pairs an input
 * with the exact text expected from sanitizeHtml(), and a single test function compares the two.
 * Together the rows fix the order of the steps, above all that entities are decoded before the
 * remaining tags are removed.
 */
#include "core/utils/htmlsanitizer.h"

#include <QTest>

class TestHtmlSanitizer : public QObject {
    Q_OBJECT

private slots:
    void cleans_data();
    void cleans();
};

void TestHtmlSanitizer::cleans_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plain line feeds collapse") << "\n a\n\n\n\nb \n"
                                               << "a\n\nb";
    QTest::newRow("plain text is only trimmed") << "  plain  "
                                                << "plain";
    QTest::newRow("paragraphs") << "<p>a</p><p>b</p>"
                                << "a\n\nb";
    // The closing tag alone makes the paragraph break, in either case of letters.
    QTest::newRow("div and upper-case close") << "a</DIV>b"
                                              << "a\n\nb";
    QTest::newRow("line breaks") << "a<br>b<br/>c<br />d"
                                 << "a\nb\nc\nd";
    // Unlike the closing div, the line break is matched in lower case only, so this one vanishes
    // without a line feed.
    QTest::newRow("upper-case BR is just a tag") << "a<BR>b"
                                                 << "ab";
    QTest::newRow("emphasis") << "<em class=\"x\">a</em> <I>b</i>"
                              << "*a* *b*";
    QTest::newRow("strong") << "<strong>a</strong> <B>b</b>"
                            << "**a** **b**";
    QTest::newRow("other tags vanish") << "<span style=\"c\">x</span><img src=y>"
                                       << "x";
    QTest::newRow("a word starting with i is no emphasis") << "<img>x"
                                                           << "x";
    QTest::newRow("named entities") << "&quot;&#39;&nbsp;&amp;x&gt;"
                                    << "\"' &x>";
    // With no closing bracket after it, the decoded sign cannot be taken for a tag.
    QTest::newRow("a lone less-than survives") << "&lt;3"
                                               << "<3";
    // Decoding gives "a < b > c", and "< b >" is then removed as a tag. The spaces on both sides
    // of it stay.
    QTest::newRow("decoded angle brackets go as a tag") << "a &lt; b &gt; c"
                                                        << "a  c";
    // The result of decoding is not decoded again, so the text stops at "&lt;".
    QTest::newRow("escaped entity decodes once") << "&amp;lt;"
                                                 << "&lt;";
    QTest::newRow("decoded tags are removed") << "&#60;b&#62;x"
                                              << "x";
    // The hexadecimal form needs a lower-case x, so the last reference is left as written.
    QTest::newRow("decimal and hexadecimal") << "&#72;&#x69;&#X21;"
                                             << "Hi&#X21;";
    QTest::newRow("beyond the basic plane")
        << "&#128512;&#x1F600;" << QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
    QTest::newRow("largest scalar value") << "&#x10FFFF;" << QString::fromUcs4(U"\U0010FFFF", 1);
    QTest::newRow("past the last code point stays") << "a &#99999999; b"
                                                    << "a &#99999999; b";
    QTest::newRow("hex past the last code point stays") << "&#x110000;"
                                                        << "&#x110000;";
    // Both name the same surrogate, D800 being 55296, which is no character by itself.
    QTest::newRow("surrogate stays") << "&#xD800;&#55296;"
                                     << "&#xD800;&#55296;";
    QTest::newRow("too many digits stay") << "&#123456789012345678901234567890;"
                                          << "&#123456789012345678901234567890;";
    // The value decides, not the count of digits: twelve digits here still make 65.
    QTest::newRow("leading zeros") << "&#000000000065;"
                                   << "A";
    QTest::newRow("bad reference among good ones") << "&#65;&#xDFFF;&#66;"
                                                   << "A&#xDFFF;B";
    // The closing tag adds two line feeds to the two already there, and the four collapse to two.
    // The opening tag adds none, so b and c join.
    QTest::newRow("line feeds collapse") << "a\n\n\n\nb<p>c</p>\n\nd"
                                         << "a\n\nbc\n\nd";
}

void TestHtmlSanitizer::cleans()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(sanitizeHtml(html), text);
}

QTEST_GUILESS_MAIN(TestHtmlSanitizer)
#include "tst_htmlsanitizer.moc"
