#pragma once

#include "core/utils/streamingmarkdown.h"

#include <QAbstractListModel>
#include <QColor>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Chat Markdown as rows of blocks for ChatMarkdown.qml. A streamed reply sets `text` many
// times a frame; the rows follow at most once per frame, and only the rows that changed are
// touched (usually just the last), so earlier blocks keep their items and selection.
class MarkdownBlocksModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor codeColor READ codeColor WRITE setCodeColor NOTIFY codeStyleChanged)
    Q_PROPERTY(
        QColor codeBackground READ codeBackground WRITE setCodeBackground NOTIFY codeStyleChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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
    // After the rows have caught up with the text.
    void rendered();

private:
    void scheduleRender();
    void render();
    void applyRows(const QList<MarkdownBlock>& blocks);
    void updateCodeStyle();

    QString m_text;
    QColor m_codeColor;
    QColor m_codeBackground;
    StreamingMarkdown m_markdown;
    QList<MarkdownBlock> m_rows;
    bool m_dirty = false;
    bool m_building = false;
    QTimer m_frameTimer;
};
