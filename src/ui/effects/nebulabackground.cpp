/*
 * Paints two gradient clouds and then the stars over them, placing everything from `progress` and
 * the item's size, so the same inputs give the same picture.
 */
#include "nebulabackground.h"

#include "nebulastars.h"

#include <QPainter>
#include <QtMath>

NebulaBackground::NebulaBackground(QQuickItem* parent)
    : AnimatedBackground(parent)
    , m_violetCloud({ { 0, QColor::fromRgba(0x339B6DFF) }, { 1, QColor::fromRgba(0x009B6DFF) } })
    , m_tealCloud({ { 0, QColor::fromRgba(0x334DFFD2) }, { 1, QColor::fromRgba(0x004DFFD2) } })
{
    setAntialiasing(true);
}

void NebulaBackground::paint(QPainter* painter)
{
    const QRectF area = boundingRect();
    const qreal w = area.width();
    const qreal h = area.height();
    const qreal shortest = std::min(w, h);
    const qreal v = progress();
    const qreal t = 2 * M_PI * v;
    const qreal u = 0.7 * t + 1.5;

    // The centre circles (0.3, 0.3) in fractions of the area: at v = 0 it is at (0.45, 0.3), a
    // quarter cycle later at (0.3, 0.42).
    m_violetCloud.draw(painter,
        QPointF((0.3 + 0.15 * std::cos(t)) * w, (0.3 + 0.12 * std::sin(t)) * h), 0.6 * shortest);
    m_tealCloud.draw(painter,
        QPointF((0.7 + 0.12 * std::cos(u)) * w, (0.6 + 0.15 * std::sin(u)) * h), 0.5 * shortest);

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const StarData& star : NebulaStars::stars()) {
        QColor color = QColor::fromRgba(star.color);
        // Replaces the stored colour's full alpha with the star's strength at this moment.
        color.setAlphaF(float(NebulaStars::alphaAt(star, v)));
        painter->setBrush(color);
        painter->drawEllipse(QPointF(star.x * w, star.y * h), star.radius, star.radius);
    }
}
