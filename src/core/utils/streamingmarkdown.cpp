#include "core/utils/streamingmarkdown.h"

namespace {

bool isBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// A line that, after a blank line, cannot belong to what came before: it is not indented
// (no list item or code continues through it) and its first character cannot start a list
// item, which would join an earlier list and take its numbering from it.
bool startsFreshBlock(QStringView line)
{
    if (line.isEmpty())
        return false;
    const QChar first = line.front();
    return !first.isSpace() && first != QLatin1Char('-') && first != QLatin1Char('+')
        && first != QLatin1Char('*') && !first.isDigit();
}

// The opening or closing run of a code fence: up to three spaces, then three or more
// backticks or tildes. Returns the run's character and length, or a null character.
std::pair<QChar, qsizetype> fenceRun(QStringView line)
{
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == QLatin1Char(' '))
        ++indent;
    if (indent > 3 || indent >= line.size())
        return {};
    const QChar marker = line[indent];
    if (marker != QLatin1Char('`') && marker != QLatin1Char('~'))
        return {};
    qsizetype end = indent;
    while (end < line.size() && line[end] == marker)
        ++end;
    if (end - indent < 3)
        return {};
    return { marker, end - indent };
}

} // namespace

StreamingMarkdown::StreamingMarkdown(InlineCodeStyle codeStyle)
    : m_codeStyle(std::move(codeStyle))
{
}

void StreamingMarkdown::setCodeStyle(const InlineCodeStyle& codeStyle)
{
    if (codeStyle == m_codeStyle)
        return;
    m_codeStyle = codeStyle;
    const QString text = m_text;
    reset();
    if (!text.isEmpty())
        update(text);
}

void StreamingMarkdown::reset()
{
    m_text.clear();
    m_blocks.clear();
    m_stableLength = 0;
    m_stableBlocks = 0;
    m_boundary = 0;
    m_scanned = 0;
    m_previousLineBlank = false;
    m_fenceChar = QChar();
    m_fenceLength = 0;
}

const QList<MarkdownBlock>& StreamingMarkdown::update(const QString& text)
{
    if (!text.startsWith(QStringView(m_text).left(m_scanned)))
        reset();
    m_text = text;
    // A link reference definition changes how earlier text reads ("[name]" turns into a
    // link's text), so once one may be present nothing is kept.
    if (text.contains(QLatin1String("]:"))) {
        const QString whole = text;
        reset();
        m_text = whole;
        m_blocks = renderMarkdown(whole, m_codeStyle);
        m_scanned = 0;
        return m_blocks;
    }
    scanCompleteLines();
    if (m_boundary > m_stableLength) {
        m_blocks.resize(m_stableBlocks);
        m_blocks.append(
            renderMarkdown(text.mid(m_stableLength, m_boundary - m_stableLength), m_codeStyle));
        m_stableLength = m_boundary;
        m_stableBlocks = m_blocks.size();
    }
    m_blocks.resize(m_stableBlocks);
    m_blocks.append(renderMarkdown(text.mid(m_stableLength), m_codeStyle));
    return m_blocks;
}

void StreamingMarkdown::scanCompleteLines()
{
    for (;;) {
        const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_scanned);
        if (end < 0)
            return;
        scanLine(QStringView(m_text).mid(m_scanned, end - m_scanned), m_scanned);
        m_scanned = end + 1;
    }
}

void StreamingMarkdown::scanLine(QStringView line, qsizetype start)
{
    const bool blank = isBlank(line);
    if (m_fenceChar.isNull() && m_previousLineBlank && startsFreshBlock(line))
        m_boundary = start;
    const auto [marker, length] = fenceRun(line);
    if (m_fenceChar.isNull()) {
        if (!marker.isNull()) {
            m_fenceChar = marker;
            m_fenceLength = length;
        }
    } else if (marker == m_fenceChar && length >= m_fenceLength) {
        // A closing run carries nothing after it but spaces.
        const qsizetype runEnd = line.indexOf(marker) + length;
        if (isBlank(line.mid(runEnd))) {
            m_fenceChar = QChar();
            m_fenceLength = 0;
        }
    }
    m_previousLineBlank = blank;
}
