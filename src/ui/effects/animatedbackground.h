#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// Base of the themed backgrounds: QML drives `progress` round its cycle with an animation on the
// frame clock and sets `paused` while the window is not in front; each tick repaints.
class AnimatedBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)

public:
    explicit AnimatedBackground(QQuickItem* parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);

signals:
    void progressChanged();
    void pausedChanged();

protected:
    virtual void onTick() { }
    virtual void onPausedChanged() { }

private:
    qreal m_progress = 0;
    bool m_paused = false;
};

// A radial gradient fill of the whole area.
class QPainter;
void fillRadial(QPainter* painter, const QRectF& area, QPointF centre, qreal radius,
    const QList<std::pair<qreal, QColor>>& stops);
