/*
 * Draws each dot and its trail from a single angle derived from `progress`, so the trail needs no
 * memory of earlier frames. The setter stores a changed value, notifies and asks for a repaint.
 */
#include "orbitingdotspainter.h"

#include <QPainter>

#include <array>
#include <cmath>
#include <numbers>

namespace {

struct Dot {
    QRgb color;
    qreal phase;
};

constexpr std::array<Dot, 3> dots { {
    { 0xFF9B6DFF, 0 },
    { 0xFF4DFFD2, 2.094 },
    { 0xFFD8DEF0, 4.189 },
} };

constexpr int trailLength = 4;
// In radians: four steps put the trail's end 0.72 behind its dot.
constexpr qreal trailStep = 0.18;

} // namespace

OrbitingDotsPainter::OrbitingDotsPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void OrbitingDotsPainter::setProgress(qreal progress)
{
    // The comparison is relative, so when either value is 0 only another 0 counts as equal.
    if (qFuzzyCompare(progress, m_progress))
        return;
    m_progress = progress;
    emit progressChanged();
    update();
}

void OrbitingDotsPainter::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const QPointF centre(width() / 2, height() / 2);
    const qreal radiusX = 0.38 * width();
    const qreal radiusY = 0.32 * height();
    const auto at = [&](qreal angle) {
        return centre + QPointF(radiusX * std::cos(angle), radiusY * std::sin(angle));
    };

    for (const Dot& dot : dots) {
        const qreal angle = dot.phase + 2 * std::numbers::pi * m_progress;
        QColor color = QColor::fromRgba(dot.color);
        // Oldest and faintest first, so nearer parts of the trail lie on top.
        for (int n = trailLength; n >= 1; --n) {
            // Alpha runs from 0.08 at n = 4 to 0.32 at n = 1. The 5 is trailLength + 1; a trail of
            // five would start at alpha 0.
            color.setAlphaF(float((5 - n) * 0.08));
            painter->setBrush(color);
            painter->drawEllipse(at(angle - n * trailStep), 2, 2);
        }
        painter->setBrush(QColor::fromRgba(dot.color));
        painter->drawEllipse(at(angle), 3, 3);
    }
}
