/*
 * Ticks move the petal field by the real time measured between them, and painting only reads the
 * positions the field then holds. The petals therefore depend on this class's own clock and not on
 * `progress`.
 */
#include "sakurapetalsbackground.h"

#include <QPainter>
#include <QPainterPath>

SakuraPetalsBackground::SakuraPetalsBackground(QQuickItem* parent)
    : AnimatedBackground(parent)
{
    setAntialiasing(true);
}

void SakuraPetalsBackground::onTick()
{
    // The first tick after creation or a pause change only starts the measurement; petals move
    // from the next one on.
    if (!m_clock.isValid()) {
        m_clock.start();
        return;
    }
    m_field.advance(m_clock.restart() / 1000.0);
}

void SakuraPetalsBackground::onPausedChanged()
{
    // Coming back starts the clock afresh, so the time away is not one big step.
    m_clock.invalidate();
}

void SakuraPetalsBackground::paint(QPainter* painter)
{
    const qreal width = boundingRect().width();
    const qreal height = boundingRect().height();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const PetalData& petal : m_field.petals()) {
        const qreal size = petal.size;
        // For size 10 the box is 10 by 7, with corner cuts of 5 at top left and bottom right and
        // 0.5 at the other two.
        const qreal round = size / 2;
        const qreal sharp = 0.05 * size;
        // A leaf shape: two opposite corners round, the other two nearly pointed.
        const QRectF r(-size / 2, -0.35 * size, size, 0.7 * size);
        QPainterPath path;
        path.moveTo(r.left() + round, r.top());
        path.lineTo(r.right() - sharp, r.top());
        path.quadTo(r.right(), r.top(), r.right(), r.top() + sharp);
        path.lineTo(r.right(), r.bottom() - round);
        path.quadTo(r.right(), r.bottom(), r.right() - round, r.bottom());
        path.lineTo(r.left() + sharp, r.bottom());
        path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - sharp);
        path.lineTo(r.left(), r.top() + round);
        path.quadTo(r.left(), r.top(), r.left() + round, r.top());

        QColor color = QColor::fromRgba(0xFFF4A7BB);
        color.setAlphaF(float(petal.opacity));
        painter->save();
        // The path is centred on the origin, so moving first and rotating second turns the petal
        // about its own middle. The half-size offsets make petal.x and petal.y the top left of the
        // unrotated box.
        painter->translate(petal.x * width + size / 2, petal.y * height + 0.35 * size);
        painter->rotate(qRadiansToDegrees(petal.rotation));
        painter->fillPath(path, color);
        painter->restore();
    }
}
