/*
 * Turns Markdown text into a flat list of blocks, each with its kind, its nesting depths and a
 * piece of rich text. md4c walks the text and reports starts, ends and runs of text in document
 * order; the callbacks forward these to one builder, whose state is the open block, the stack of
 * lists and the quote depth. Nesting is not kept as a tree: a block copies the depths in force
 * when it starts. Blocks are collected as they close, and the list is taken once parsing has
 * ended.
 */
#include "core/utils/markdownrenderer.h"

#include <QHash>
#include <QStringList>

#include <md4c.h>

namespace {

// The named character references chat text plausibly carries; others stay as written.
const QHash<QString, QString>& namedEntities()
{
    static const QHash<QString, QString> entities {
        { QStringLiteral("amp"), QStringLiteral("&") },
        { QStringLiteral("lt"), QStringLiteral("<") },
        { QStringLiteral("gt"), QStringLiteral(">") },
        { QStringLiteral("quot"), QStringLiteral("\"") },
        { QStringLiteral("apos"), QStringLiteral("'") },
        { QStringLiteral("nbsp"), QString(QChar(0x00A0)) },
        { QStringLiteral("copy"), QString(QChar(0x00A9)) },
        { QStringLiteral("reg"), QString(QChar(0x00AE)) },
        { QStringLiteral("trade"), QString(QChar(0x2122)) },
        { QStringLiteral("hellip"), QString(QChar(0x2026)) },
        { QStringLiteral("mdash"), QString(QChar(0x2014)) },
        { QStringLiteral("ndash"), QString(QChar(0x2013)) },
        { QStringLiteral("lsquo"), QString(QChar(0x2018)) },
        { QStringLiteral("rsquo"), QString(QChar(0x2019)) },
        { QStringLiteral("ldquo"), QString(QChar(0x201C)) },
        { QStringLiteral("rdquo"), QString(QChar(0x201D)) },
        { QStringLiteral("middot"), QString(QChar(0x00B7)) },
        { QStringLiteral("deg"), QString(QChar(0x00B0)) },
        { QStringLiteral("times"), QString(QChar(0x00D7)) },
        { QStringLiteral("euro"), QString(QChar(0x20AC)) },
    };
    return entities;
}

QString decodeEntity(const QString& entity)
{
    // md4c hands over "&name;", "&#123;" or "&#x7B;" exactly as written.
    const QString body = entity.mid(1, entity.size() - 2);
    // For "&#x7B;" the body is "#x7B": the digits start at index 2 and are read in base 16, giving
    // 123, a left brace. For "&#123;" they start at index 1 in base 10 and give the same
    // character.
    if (body.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == 'X');
        const uint code = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // Zero, a surrogate half, a value past the Unicode range or digits that do not parse
        // become U+FFFD, so "&#xD800;" shows the replacement character.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return QString(QChar(QChar::ReplacementCharacter));
        const char32_t scalar = code;
        return QString::fromUcs4(&scalar, 1);
    }
    // An unknown name gives back the whole reference with its ampersand and semicolon; the caller
    // escapes it, so the reader sees it as it was typed.
    return namedEntities().value(body, entity);
}

// Holds the state of one parse. Its enter and leave calls must come in matched pairs and in
// document order, since the list stack and both depth counters rely on that balance. Each handler
// returns 0, which tells md4c to go on; any other value would stop the parse.
class BlockBuilder {
public:
    explicit BlockBuilder(const InlineCodeStyle& style)
        : m_codeStyle(style)
    {
    }

    // Closes a block still open, then moves the list out, so it is meant to be called once, after
    // the parse.
    QList<MarkdownBlock> take()
    {
        finishBlock();
        return std::move(m_blocks);
    }

    int enterBlock(MD_BLOCKTYPE type, void* detail)
    {
        switch (type) {
        case MD_BLOCK_QUOTE:
            // Ends text already gathered, such as that of a tight list item, before the depth
            // rises; what follows then starts a block of its own with the new depth.
            finishBlock();
            ++m_quoteDepth;
            break;
        case MD_BLOCK_UL:
            finishBlock();
            m_lists.append(List { .ordered = false });
            break;
        case MD_BLOCK_OL:
            finishBlock();
            // Stored one below the start because entering an item adds one first: a list that
            // starts at 3 stores 2, and its first item gets 3.
            m_lists.append(List { .ordered = true,
                .number = int(static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start) - 1 });
            break;
        case MD_BLOCK_LI:
            finishBlock();
            if (!m_lists.isEmpty()) {
                // Counts in bullet lists too, but startBlock passes the number on only for ordered
                // ones. Clearing the flag makes the next block started directly in this list the
                // first of its item.
                ++m_lists.last().number;
                m_lists.last().itemHasBlock = false;
            }
            break;
        case MD_BLOCK_HR:
            finishBlock();
            // A rule has no content, so its block is opened and closed at once.
            startBlock(MarkdownBlock::Kind::rule);
            finishBlock();
            break;
        case MD_BLOCK_H:
            startBlock(MarkdownBlock::Kind::heading);
            m_current.headingLevel = int(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
            break;
        case MD_BLOCK_CODE:
            startBlock(MarkdownBlock::Kind::codeBlock);
            break;
        case MD_BLOCK_P:
            startBlock(MarkdownBlock::Kind::paragraph);
            break;
        case MD_BLOCK_TABLE:
            // The whole table is one block. It stays open until the table ends, so rows, cells and
            // the inline text between them all append to the same HTML.
            startBlock(MarkdownBlock::Kind::table);
            // Flat lines between the cells; a rich-text table's own default is a raised frame.
            m_current.html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" "
                                             "cellpadding=\"6\" style=\"border-style: solid; "
                                             "border-collapse: collapse;\">");
            break;
        case MD_BLOCK_TR:
            m_current.html += QStringLiteral("<tr>");
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            m_current.html += cellStart(type, static_cast<MD_BLOCK_TD_DETAIL*>(detail)->align);
            break;
        default:
            break;
        }
        return 0;
    }

    int leaveBlock(MD_BLOCKTYPE type)
    {
        switch (type) {
        case MD_BLOCK_QUOTE:
            finishBlock();
            --m_quoteDepth;
            break;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            finishBlock();
            // The enclosing list becomes the last one again with its number and flag intact, so a
            // further paragraph in the outer item keeps that item's number and is not marked as
            // first.
            m_lists.removeLast();
            break;
        case MD_BLOCK_LI:
        case MD_BLOCK_H:
        case MD_BLOCK_P:
            finishBlock();
            break;
        case MD_BLOCK_TABLE:
            m_current.html += QStringLiteral("</table>");
            finishBlock();
            break;
        case MD_BLOCK_TR:
            m_current.html += QStringLiteral("</tr>");
            break;
        case MD_BLOCK_TH:
            m_current.html += QStringLiteral("</th>");
            break;
        case MD_BLOCK_TD:
            m_current.html += QStringLiteral("</td>");
            break;
        case MD_BLOCK_CODE:
            // The code ends with its last line feed, which would only add an empty line.
            if (m_current.html.endsWith(QLatin1Char('\n')))
                m_current.html.chop(1);
            finishBlock();
            break;
        default:
            break;
        }
        return 0;
    }

    int enterSpan(MD_SPANTYPE type)
    {
        switch (type) {
        case MD_SPAN_STRONG:
            inlineMarkup(QStringLiteral("<b>"));
            break;
        case MD_SPAN_EM:
            inlineMarkup(QStringLiteral("<i>"));
            break;
        case MD_SPAN_CODE:
            inlineMarkup(QStringLiteral("<span style=\"font-family: monospace; color: %1; "
                                        "background-color: %2;\">")
                             .arg(m_codeStyle.color, m_codeStyle.background));
            break;
        case MD_SPAN_IMG:
            // Only the alt text comes through, which is the text inside the span.
            ++m_imageDepth;
            break;
        default: // links and the rest: their text only
            break;
        }
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type)
    {
        switch (type) {
        case MD_SPAN_STRONG:
            inlineMarkup(QStringLiteral("</b>"));
            break;
        case MD_SPAN_EM:
            inlineMarkup(QStringLiteral("</i>"));
            break;
        case MD_SPAN_CODE:
            inlineMarkup(QStringLiteral("</span>"));
            break;
        case MD_SPAN_IMG:
            --m_imageDepth;
            break;
        default:
            break;
        }
        return 0;
    }

    int text(MD_TEXTTYPE type, const QString& text)
    {
        // Code is stored exactly as it comes, neither escaped nor marked up, although the field is
        // the one that holds HTML for other kinds. Whoever reads the blocks has to check the kind
        // before showing it.
        if (m_current.kind == MarkdownBlock::Kind::codeBlock && m_open) {
            m_current.html += text;
            return 0;
        }
        switch (type) {
        case MD_TEXT_BR:
            inlineMarkup(m_imageDepth > 0 ? QStringLiteral(" ") : QStringLiteral("<br>"));
            break;
        case MD_TEXT_SOFTBR:
            inlineText(QStringLiteral(" "));
            break;
        case MD_TEXT_NULLCHAR:
            inlineText(QString(QChar(QChar::ReplacementCharacter)));
            break;
        case MD_TEXT_ENTITY:
            // Decoded first and escaped afterwards: "&lt;" becomes a less-than sign and then a
            // reference again in the HTML, so it can't open a tag.
            inlineText(decodeEntity(text));
            break;
        default:
            inlineText(text);
            break;
        }
        return 0;
    }

private:
    // One level of list nesting; the number is that of the item being read.
    struct List {
        bool ordered = false;
        int number = 0;
        bool itemHasBlock = false;
    };

    // Header cells too read from the left unless the delimiter row says otherwise; a rich-text
    // view would centre them.
    static QString cellStart(MD_BLOCKTYPE type, MD_ALIGN align)
    {
        QString side = QStringLiteral("left");
        if (align == MD_ALIGN_CENTER)
            side = QStringLiteral("center");
        else if (align == MD_ALIGN_RIGHT)
            side = QStringLiteral("right");
        const QString tag = type == MD_BLOCK_TH ? QStringLiteral("th") : QStringLiteral("td");
        return QStringLiteral("<%1 align=\"%2\">").arg(tag, side);
    }

    void startBlock(MarkdownBlock::Kind kind)
    {
        // Closes the text of a tight item when a heading or code block follows it without an end
        // of its own.
        finishBlock();
        m_current = MarkdownBlock { .kind = kind, .quoteDepth = m_quoteDepth };
        if (!m_lists.isEmpty()) {
            // Inside a list everything but a code block or rule is drawn as the item's text.
            if (kind == MarkdownBlock::Kind::paragraph)
                m_current.kind = MarkdownBlock::Kind::listItem;
            // Depth counts all open lists, while order, number and flag come from the innermost.
            // In an item numbered 3 with two paragraphs, both blocks carry 3, but only the first
            // has firstOfItem set, which lets a view draw the marker once.
            m_current.listDepth = int(m_lists.size());
            m_current.ordered = m_lists.last().ordered;
            m_current.number = m_current.ordered ? m_lists.last().number : 0;
            m_current.firstOfItem = !m_lists.last().itemHasBlock;
            m_lists.last().itemHasBlock = true;
        }
        m_open = true;
    }

    void finishBlock()
    {
        // Doing nothing when no block is open lets callers close at every boundary without
        // checking: the end of a loose item follows the end of its paragraph and adds no empty
        // block.
        if (!m_open)
            return;
        m_blocks.append(std::move(m_current));
        // Resets the moved-from block, so that no kind, depth or text carries over into the next
        // one.
        m_current = {};
        m_open = false;
    }

    // Text of a tight list item arrives without a paragraph around it.
    void ensureInlineBlock()
    {
        if (!m_open)
            startBlock(MarkdownBlock::Kind::paragraph);
    }

    // Document text outside code blocks enters the HTML here, and the escaping keeps typed angle
    // brackets and ampersands from acting as markup.
    void inlineText(const QString& text)
    {
        ensureInlineBlock();
        m_current.html += text.toHtmlEscaped();
    }

    // Appends without escaping, so it must be given only tags built in this class, never document
    // text. Inside an image it drops them, which leaves the alt text free of formatting.
    void inlineMarkup(const QString& markup)
    {
        if (m_imageDepth > 0)
            return;
        ensureInlineBlock();
        m_current.html += markup;
    }

    InlineCodeStyle m_codeStyle;
    QList<MarkdownBlock> m_blocks;
    MarkdownBlock m_current;
    bool m_open = false;
    // Open lists from the outermost to the innermost; empty outside any list.
    QList<List> m_lists;
    int m_quoteDepth = 0;
    int m_imageDepth = 0;
};

// Static functions that fit md4c's C function pointers. The user pointer is the builder handed to
// md_parse, and each call is passed straight on to it.
struct Callbacks {
    static int enterBlock(MD_BLOCKTYPE type, void* detail, void* user)
    {
        return static_cast<BlockBuilder*>(user)->enterBlock(type, detail);
    }
    static int leaveBlock(MD_BLOCKTYPE type, void*, void* user)
    {
        return static_cast<BlockBuilder*>(user)->leaveBlock(type);
    }
    static int enterSpan(MD_SPANTYPE type, void*, void* user)
    {
        return static_cast<BlockBuilder*>(user)->enterSpan(type);
    }
    static int leaveSpan(MD_SPANTYPE type, void*, void* user)
    {
        return static_cast<BlockBuilder*>(user)->leaveSpan(type);
    }
    static int text(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* user)
    {
        // The length is needed because md4c's text points into a larger buffer and is not
        // zero-terminated.
        return static_cast<BlockBuilder*>(user)->text(
            type, QString::fromUtf8(text, qsizetype(size)));
    }
};

} // namespace

QList<MarkdownBlock> renderMarkdown(const QString& markdown, const InlineCodeStyle& codeStyle)
{
    if (markdown.isEmpty())
        return {};
    // Has to stay alive until md_parse returns, as the parser reads from this buffer and does not
    // copy it first.
    const QByteArray utf8 = markdown.toUtf8();
    MD_PARSER parser {};
    parser.abi_version = 0;
    // Raw HTML is never interpreted: it reaches the text callback as ordinary text, which is
    // escaped like any other.
    parser.flags = MD_FLAG_NOHTML | MD_FLAG_TABLES;
    parser.enter_block = &Callbacks::enterBlock;
    parser.leave_block = &Callbacks::leaveBlock;
    parser.enter_span = &Callbacks::enterSpan;
    parser.leave_span = &Callbacks::leaveSpan;
    parser.text = &Callbacks::text;
    BlockBuilder builder(codeStyle);
    // Runs every callback before it returns, so the builder is complete when its blocks are taken.
    md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &builder);
    return builder.take();
}
