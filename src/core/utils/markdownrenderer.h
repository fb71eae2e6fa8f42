#pragma once

#include <QList>
#include <QString>

// One block of rendered chat Markdown. Inline content is a Qt rich-text fragment that is safe
// to show in a rich-text view: every piece of the source is HTML-escaped, and the only tags are
// <b>, <i>, <br>, the inline-code <span> whose style comes from the caller, and a table's
// <table>, <tr>, <th> and <td> with fixed attributes, never anything from the text. Nothing in it
// can make the view load anything: links become their text, images their alt text, raw HTML plain
// text.
struct MarkdownBlock {
    enum class Kind {
        paragraph,
        heading,
        listItem,
        codeBlock,
        rule,
        table, // the whole table, rows and cells, as one fragment
    };

    Kind kind = Kind::paragraph;
    QString html; // inline content; the code itself, unescaped, for a code block
    int headingLevel = 0; // 1 … 6 for a heading
    int listDepth = 0; // 1 for a top-level list, 0 outside lists
    bool ordered = false; // the innermost list is numbered
    int number = 0; // the item's number in an ordered list
    bool firstOfItem = false; // carries the bullet or number; later blocks of the item do not
    int quoteDepth = 0; // how many block quotes hold the block

    bool operator==(const MarkdownBlock&) const = default;
};

// How inline code looks: CSS colours ("#AARRGGBB" or a name) for its text and background.
struct InlineCodeStyle {
    QString color;
    QString background;

    bool operator==(const InlineCodeStyle&) const = default;
};

// Parses CommonMark with pipe tables (raw HTML disabled, so it stays text) into blocks. Soft line
// breaks become spaces; hard ones <br>.
QList<MarkdownBlock> renderMarkdown(const QString& markdown, const InlineCodeStyle& codeStyle);
