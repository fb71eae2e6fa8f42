#include "markdownblocksmodel.h"

namespace {

// One frame at 60 Hz: the most often rows change while a reply streams in.
constexpr int frameIntervalMs = 16;
// With a window, swapped frames pace the rows; the timer only covers a window that has
// stopped drawing (hidden, or nothing else changing), so it waits two frames.
constexpr int fallbackIntervalMs = 2 * frameIntervalMs;

QString kindName(MarkdownBlock::Kind kind)
{
    switch (kind) {
    case MarkdownBlock::Kind::paragraph:
        return QStringLiteral("paragraph");
    case MarkdownBlock::Kind::heading:
        return QStringLiteral("heading");
    case MarkdownBlock::Kind::listItem:
        return QStringLiteral("listItem");
    case MarkdownBlock::Kind::codeBlock:
        return QStringLiteral("codeBlock");
    case MarkdownBlock::Kind::rule:
        return QStringLiteral("rule");
    case MarkdownBlock::Kind::table:
        return QStringLiteral("table");
    }
    return {};
}

QString cssColor(const QColor& color)
{
    return color.isValid() ? color.name(QColor::HexArgb) : QStringLiteral("inherit");
}

} // namespace

MarkdownBlocksModel::MarkdownBlocksModel(QObject* parent)
    : QAbstractListModel(parent)
{
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(frameIntervalMs);
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        if (m_dirty)
            render();
    });
}

void MarkdownBlocksModel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    scheduleRender();
}

void MarkdownBlocksModel::setWindow(QQuickWindow* window)
{
    if (window == m_window)
        return;
    watchFrames(false);
    m_window = window;
    m_frameTimer.setInterval(window ? fallbackIntervalMs : frameIntervalMs);
    emit windowChanged();
}

void MarkdownBlocksModel::watchFrames(bool watch)
{
    if (watch == bool(m_swapConnection))
        return;
    if (!watch || !m_window) {
        disconnect(m_swapConnection);
        disconnect(m_syncConnection);
        m_swapConnection = {};
        m_syncConnection = {};
        return;
    }
    // Emitted on this thread just before the frame takes the items' state.
    m_syncConnection = connect(
        m_window, &QQuickWindow::afterAnimating, this, [this] { m_shownSinceRender = true; });
    // Queued: the swap is reported on the render thread; the rows belong to this one.
    m_swapConnection = connect(m_window, &QQuickWindow::frameSwapped, this,
        &MarkdownBlocksModel::frameSwapped, Qt::QueuedConnection);
}

void MarkdownBlocksModel::frameSwapped()
{
    // Once per frame at most: rows rendered after this frame took its state wait for the next.
    // A text that has stopped changing stops listening, so the many bubbles at rest cost the
    // frames nothing.
    if (!m_dirty)
        watchFrames(false);
    else if (!m_building && m_shownSinceRender)
        render();
}

void MarkdownBlocksModel::setCodeColor(const QColor& color)
{
    if (color == m_codeColor)
        return;
    m_codeColor = color;
    updateCodeStyle();
}

void MarkdownBlocksModel::setCodeBackground(const QColor& color)
{
    if (color == m_codeBackground)
        return;
    m_codeBackground = color;
    updateCodeStyle();
}

void MarkdownBlocksModel::updateCodeStyle()
{
    emit codeStyleChanged();
    m_markdown.setCodeStyle({ cssColor(m_codeColor), cssColor(m_codeBackground) });
    scheduleRender();
}

void MarkdownBlocksModel::classBegin()
{
    m_building = true;
}

void MarkdownBlocksModel::componentComplete()
{
    m_building = false;
    if (m_dirty)
        render();
}

void MarkdownBlocksModel::scheduleRender()
{
    m_dirty = true;
    if (m_building)
        return;
    // The first change after a quiet spell shows at once, so a bubble has its size when it is
    // first laid out; changes that follow wait for the next swapped frame (or the timer).
    if (!m_frameTimer.isActive())
        render();
    else if (m_window)
        m_window->update();
}

void MarkdownBlocksModel::flush()
{
    if (m_dirty)
        render();
}

void MarkdownBlocksModel::render()
{
    m_dirty = false;
    m_shownSinceRender = false;
    applyRows(m_markdown.update(m_text));
    m_frameTimer.start();
    watchFrames(true);
    emit rendered();
}

void MarkdownBlocksModel::applyRows(const QList<MarkdownBlock>& blocks)
{
    const qsizetype oldCount = m_rows.size();
    const qsizetype common = std::min(oldCount, blocks.size());
    qsizetype changedFrom = -1;
    qsizetype changedTo = -1;
    for (qsizetype row = 0; row < common; ++row) {
        if (m_rows[row] == blocks[row])
            continue;
        m_rows[row] = blocks[row];
        if (changedFrom < 0)
            changedFrom = row;
        changedTo = row;
    }
    // The row after a changed one may change its gap to it.
    if (changedFrom >= 0 && changedTo + 1 < common)
        ++changedTo;
    if (changedFrom >= 0)
        emit dataChanged(index(int(changedFrom)), index(int(changedTo)));
    if (blocks.size() > oldCount) {
        beginInsertRows({}, int(oldCount), int(blocks.size() - 1));
        m_rows.append(blocks.mid(oldCount));
        endInsertRows();
    } else if (blocks.size() < oldCount) {
        beginRemoveRows({}, int(blocks.size()), int(oldCount - 1));
        m_rows.resize(blocks.size());
        endRemoveRows();
    }
    if (m_rows.size() != oldCount)
        emit countChanged();
}

int MarkdownBlocksModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MarkdownBlocksModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MarkdownBlock& block = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return kindName(block.kind);
    case HtmlRole:
        return block.html;
    case HeadingLevelRole:
        return block.headingLevel;
    case ListDepthRole:
        return block.listDepth;
    case OrderedRole:
        return block.ordered;
    case NumberRole:
        return block.number;
    case FirstOfItemRole:
        return block.firstOfItem;
    case QuoteDepthRole:
        return block.quoteDepth;
    case GapBeforeRole: {
        if (index.row() == 0)
            return 0;
        // Items of one list sit closer together than separate blocks.
        const MarkdownBlock& previous = m_rows[index.row() - 1];
        const bool sameList = block.listDepth > 0 && previous.listDepth > 0;
        return sameList ? 4 : 8;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> MarkdownBlocksModel::roleNames() const
{
    return {
        { KindRole, "kind" },
        { HtmlRole, "html" },
        { HeadingLevelRole, "headingLevel" },
        { ListDepthRole, "listDepth" },
        { OrderedRole, "ordered" },
        { NumberRole, "number" },
        { FirstOfItemRole, "firstOfItem" },
        { QuoteDepthRole, "quoteDepth" },
        { GapBeforeRole, "gapBefore" },
    };
}
