#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Base of the themed backgrounds: `progress` runs round a cycle of `cycle` milliseconds on the
// background's own clock, which stops while `paused` (the window is not in front). Each tick
// repaints.
//
// The clock ticks at a steady, moderate rate rather than on every frame the window could draw:
// these are slow ambient motions, and without a GPU every tick re-renders the whole window in
// software.
class AnimatedBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(int cycle READ cycle WRITE setCycle NOTIFY cycleChanged)

public:
    explicit AnimatedBackground(QQuickItem* parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    int cycle() const { return m_cycle; }
    void setCycle(int milliseconds);
    bool isTicking() const { return m_clock.isActive(); }

    static constexpr int tickIntervalMs = 33;

signals:
    void progressChanged();
    void pausedChanged();
    void cycleChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    virtual void onTick() { }
    virtual void onPausedChanged() { }

private:
    void updateClock();
    void tick();

    qreal m_progress = 0;
    bool m_paused = false;
    int m_cycle = 1000;
    QTimer m_clock;
    QElapsedTimer m_sinceTick;
};

class QPainter;
using GradientStops = QList<std::pair<qreal, QColor>>;

// A radial gradient fill of the whole area.
void fillRadial(QPainter* painter, const QRectF& area, QPointF centre, qreal radius,
    const GradientStops& stops);

// A radial gradient drawn once into an image and then only placed, scaled and faded: far
// cheaper per frame than filling the gradient anew when only its place, size or strength moves.
class RadialSprite {
public:
    explicit RadialSprite(GradientStops stops);

    void draw(QPainter* painter, QPointF centre, qreal radius, qreal opacity = 1);

private:
    GradientStops m_stops;
    QImage m_image;
};
