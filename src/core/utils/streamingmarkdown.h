#pragma once

#include "core/utils/markdownrenderer.h"

#include <QList>
#include <QString>

// Renders a reply that keeps growing at its end without starting over each time. Blocks that
// end before a point where later text can no longer reach back (a blank line followed by an
// unindented line that starts no list item, outside any code fence) are rendered once and
// kept; only the text after the last such point is rendered again. The result always equals
// rendering the whole text in one go.
class StreamingMarkdown {
public:
    explicit StreamingMarkdown(InlineCodeStyle codeStyle = {});

    // Renders `text`; when it extends the previous text, the kept blocks are reused.
    const QList<MarkdownBlock>& update(const QString& text);
    const QList<MarkdownBlock>& blocks() const { return m_blocks; }
    // The leading blocks that no later extension of the text can change.
    qsizetype stableBlockCount() const { return m_stableBlocks; }

    const InlineCodeStyle& codeStyle() const { return m_codeStyle; }
    // Starts over: every block is rendered again in the new style on the next update.
    void setCodeStyle(const InlineCodeStyle& codeStyle);

private:
    void reset();
    void scanCompleteLines();
    void scanLine(QStringView line, qsizetype start);

    InlineCodeStyle m_codeStyle;
    QString m_text;
    QList<MarkdownBlock> m_blocks;
    qsizetype m_stableLength = 0; // the text before this is rendered into the stable blocks
    qsizetype m_stableBlocks = 0;
    qsizetype m_boundary = 0; // the last safe point found so far
    qsizetype m_scanned = 0; // where the first line not yet looked at starts
    bool m_previousLineBlank = false;
    QChar m_fenceChar; // null outside a code fence
    qsizetype m_fenceLength = 0;
};
