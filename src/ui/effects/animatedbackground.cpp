/*
 * Drives a looping background animation and paints soft radial gradients. A timer turns elapsed
 * time into a progress that wraps at 1, and each change runs the onTick() hook and asks for a
 * repaint. Every condition for running is checked in updateClock(), so whatever changes one must
 * call it. RadialSprite caches a gradient as an image to avoid computing it on each draw.
 */
#include "animatedbackground.h"

#include <QPainter>
#include <QRadialGradient>

#include <cmath>

AnimatedBackground::AnimatedBackground(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    m_clock.setInterval(tickIntervalMs);
    m_clock.setTimerType(Qt::PreciseTimer);
    connect(&m_clock, &QTimer::timeout, this, &AnimatedBackground::tick);
}

void AnimatedBackground::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    updateClock();
}

void AnimatedBackground::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateClock();
}

void AnimatedBackground::setCycle(int milliseconds)
{
    if (milliseconds == m_cycle || milliseconds <= 0)
        return;
    m_cycle = milliseconds;
    emit cycleChanged();
}

void AnimatedBackground::updateClock()
{
    const bool run = isComponentComplete() && !m_paused && isVisible() && window();
    if (run == m_clock.isActive())
        return;
    if (run) {
        // Restarted here so that time spent paused or hidden isn't counted by the first tick.
        m_sinceTick.start();
        m_clock.start();
    } else {
        m_clock.stop();
    }
}

void AnimatedBackground::tick()
{
    // A late tick (a busy machine) moves on by one tick only, so nothing jumps.
    const qint64 elapsed = std::min<qint64>(m_sinceTick.restart(), 4 * tickIntervalMs);
    // Wraps at the end of a cycle: at 0.99 with a 1000 ms cycle, 20 ms gives 1.01, which becomes
    // 0.01. The division relies on setCycle() refusing zero and negative values.
    setProgress(std::fmod(m_progress + qreal(elapsed) / m_cycle, 1.0));
}

void AnimatedBackground::setProgress(qreal progress)
{
    if (qFuzzyCompare(progress, m_progress))
        return;
    m_progress = progress;
    emit progressChanged();
    // Runs before the repaint is requested, so painting sees the state for the new progress.
    onTick();
    update();
}

void AnimatedBackground::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
    onPausedChanged();
    updateClock();
}

void fillRadial(
    QPainter* painter, const QRectF& area, QPointF centre, qreal radius, const GradientStops& stops)
{
    if (radius <= 0)
        return;
    QRadialGradient gradient(centre, radius);
    for (const auto& [at, color] : stops)
        gradient.setColorAt(at, color);
    // Beyond the radius the last stop's colour continues, so it also fills the corners of the
    // area.
    painter->fillRect(area, gradient);
}

RadialSprite::RadialSprite(GradientStops stops)
    : m_stops(std::move(stops))
{
}

void RadialSprite::draw(QPainter* painter, QPointF centre, qreal radius, qreal opacity)
{
    if (radius <= 0 || opacity <= 0)
        return;
    // Drawn at the first size asked for, and again only when the size grows by a quarter (the
    // window was made larger); small growth is scaled, which a soft gradient hides.
    const int side = int(std::ceil(2 * radius));
    // An image 100 wide serves sides up to 125 and is redrawn at 126; smaller sides always reuse
    // it.
    if (m_image.isNull() || side > m_image.width() * 5 / 4) {
        m_image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show through the translucent
        // gradient.
        m_image.fill(Qt::transparent);
        QPainter sprite(&m_image);
        fillRadial(&sprite, QRectF(0, 0, side, side), QPointF(side / 2.0, side / 2.0), side / 2.0,
            m_stops);
    }
    // Multiplied into the painter's own opacity, which is put back at the end for later drawing.
    const qreal previousOpacity = painter->opacity();
    painter->setOpacity(previousOpacity * opacity);
    if (m_image.width() == side) {
        // The usual case: the size it was drawn at, placed without any resampling.
        painter->drawImage(
            QPointF(std::round(centre.x() - side / 2.0), std::round(centre.y() - side / 2.0)),
            m_image);
    } else {
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(
            QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), m_image);
    }
    painter->setOpacity(previousOpacity);
}
