#pragma once

#include "core/utils/streamingmarkdown.h"

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Chat Markdown as rows of blocks for ChatMarkdown.qml. A streamed reply sets `text` many
// times a frame; the rows follow at most once per frame, and only the rows that changed are
// touched (usually just the last), so earlier blocks keep their items and selection. Given the
// window, the rows catch up just after a frame is swapped: the new blocks' items are then made
// while the render thread is idle, instead of competing with it for the cores mid-frame.
class MarkdownBlocksModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor codeColor READ codeColor WRITE setCodeColor NOTIFY codeStyleChanged)
    Q_PROPERTY(
        QColor codeBackground READ codeBackground WRITE setCodeBackground NOTIFY codeStyleChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        HtmlRole,
        HeadingLevelRole,
        ListDepthRole,
        OrderedRole,
        NumberRole,
        FirstOfItemRole,
        QuoteDepthRole,
        GapBeforeRole,
    };

    explicit MarkdownBlocksModel(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor codeColor() const { return m_codeColor; }
    void setCodeColor(const QColor& color);
    QColor codeBackground() const { return m_codeBackground; }
    void setCodeBackground(const QColor& color);
    int count() const { return int(m_rows.size()); }
    QQuickWindow* window() const { return m_window; }
    void setWindow(QQuickWindow* window);

    // Brings the rows up to date with the text now, instead of at the next frame.
    Q_INVOKABLE void flush();

    // Text and colours arrive one by one while QML builds the view; the first render waits
    // until all are set.
    void classBegin() override;
    void componentComplete() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void textChanged();
    void codeStyleChanged();
    void countChanged();
    void windowChanged();
    // After the rows have caught up with the text.
    void rendered();

private:
    void scheduleRender();
    void render();
    void applyRows(const QList<MarkdownBlock>& blocks);
    void updateCodeStyle();
    void frameSwapped();
    // Listens to the window's frames only while the text is changing.
    void watchFrames(bool watch);

    QString m_text;
    QColor m_codeColor;
    QColor m_codeBackground;
    StreamingMarkdown m_markdown;
    QList<MarkdownBlock> m_rows;
    bool m_dirty = false;
    bool m_building = false;
    QTimer m_frameTimer;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_swapConnection;
    QMetaObject::Connection m_syncConnection;
    bool m_shownSinceRender = false; // a frame has been synchronised since the last render
};
