/*
 * Paints a burst of particles whose random angles, distances, sizes and colours are fixed in the
 * constructor. paint() keeps no state of its own: it works out each particle's place and opacity
 * from the progress and the item's centre, so running the progress again shows the same burst.
 */
#include "stardustburst.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>

StardustBurst::StardustBurst(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
    setAntialiasing(true);
    QRandomGenerator random = QRandomGenerator::securelySeeded();
    static constexpr quint32 colors[] = { 0xFF9B6DFF, 0xFF4DFFD2, 0xFFD8DEF0 };
    // bounded(7) gives 0 to 6, so there are 12 to 18 particles.
    const int count = 12 + int(random.bounded(7));
    for (int i = 0; i < count; ++i) {
        Particle particle;
        particle.angle = 2 * M_PI * random.generateDouble();
        particle.distance = 100 + 100 * random.generateDouble();
        particle.size = 2 + 2 * random.generateDouble();
        particle.color = QColor::fromRgba(colors[random.bounded(3)]);
        particle.color.setAlphaF(float(0.4 + 0.4 * random.generateDouble()));
        m_particles << particle;
    }
}

void StardustBurst::setBurstEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emit burstEnabledChanged();
    update();
}

void StardustBurst::setProgress(qreal progress)
{
    if (qFuzzyCompare(progress, m_progress))
        return;
    m_progress = progress;
    emit progressChanged();
    update();
}

void StardustBurst::paint(QPainter* painter)
{
    if (!m_enabled || m_progress <= 0)
        return;
    // Flight fills the first half and fading the second: progress 0.25 gives spread 0.5 and fade
    // 0, progress 0.75 gives spread 1 and fade 0.5.
    const qreal spread = std::clamp(2 * m_progress, 0.0, 1.0);
    const qreal fade = std::clamp(2 * (m_progress - 0.5), 0.0, 1.0);
    // Fast at first, then slowing: at a spread of 0.5 a particle is already 0.875 of the way out.
    const qreal eased = 1 - std::pow(1 - spread, 3);
    const QPointF centre = boundingRect().center();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (const Particle& particle : m_particles) {
        const QPointF at = centre
            + QPointF(std::cos(particle.angle), std::sin(particle.angle)) * particle.distance
                * eased
            + QPointF(0, 30 * spread * spread);
        QColor color = particle.color;
        // Scales the particle's own alpha, which reaches 0 at progress 1.
        color.setAlphaF(float(particle.color.alphaF() * (1 - fade)));
        painter->setBrush(color);
        const qreal radius = particle.size * (1 - 0.5 * fade);
        painter->drawEllipse(at, radius, radius);
    }
}
