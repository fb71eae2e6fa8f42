/*
 * Gives each petal random traits once, then moves them all by clamped time steps; only a petal
 * that restarts at the top draws a new random column.
 */
#include "sakurapetalfield.h"

#include <QtMath>

#include <algorithm>

SakuraPetalField::SakuraPetalField(QRandomGenerator random)
    : m_random(random)
{
    for (int i = 0; i < petalCount; ++i) {
        PetalData petal {};
        petal.baseX = next();
        petal.y = next();
        petal.x = petal.baseX;
        petal.fallSpeed = 0.008 + 0.006 * next();
        petal.swayAmplitude = 0.02 + 0.03 * next();
        petal.swayFrequency = 0.5 + next();
        petal.spin = 0.3 + 0.7 * next();
        petal.size = 10 + 8 * next();
        petal.opacity = 0.1 + 0.08 * next();
        petal.rotation = 2 * M_PI * next();
        m_petals << petal;
    }
}

void SakuraPetalField::advance(qreal seconds)
{
    const qreal step = std::clamp(seconds, 0.0, maxStep);
    m_elapsed += step;
    for (PetalData& petal : m_petals) {
        petal.y += petal.fallSpeed * step;
        petal.rotation += petal.spin * step;
        // At a fall speed of 0.01 the way from -0.05 to 1.1 takes 115 seconds.
        if (petal.y > 1.1) {
            petal.y = -0.05;
            petal.baseX = next();
        }
        // Computed afresh from baseX and the total time rather than added up, so the sway never
        // drifts away from its column.
        petal.x = petal.baseX
            + std::sin(m_elapsed * petal.swayFrequency * 2 * M_PI) * petal.swayAmplitude;
    }
}
