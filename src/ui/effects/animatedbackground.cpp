#include "animatedbackground.h"

#include <QPainter>
#include <QRadialGradient>

AnimatedBackground::AnimatedBackground(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void AnimatedBackground::setProgress(qreal progress)
{
    if (qFuzzyCompare(progress, m_progress))
        return;
    m_progress = progress;
    emit progressChanged();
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
}

void fillRadial(QPainter* painter, const QRectF& area, QPointF centre, qreal radius,
    const QList<std::pair<qreal, QColor>>& stops)
{
    if (radius <= 0)
        return;
    QRadialGradient gradient(centre, radius);
    for (const auto& [at, color] : stops)
        gradient.setColorAt(at, color);
    painter->fillRect(area, gradient);
}
