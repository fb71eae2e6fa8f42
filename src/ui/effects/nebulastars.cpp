/*
 * Builds the star list once, on the first call, and works out brightness from the cycle position
 * alone, with no state between frames.
 */
#include "nebulastars.h"

#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>

namespace NebulaStars {

const QList<StarData>& stars()
{
    static const QList<StarData> made = [] {
        QRandomGenerator random(42);
        // Each fits a whole number of times into the cycle (5, 4 or 2 twinkles), so brightness at
        // v = 1 meets that at v = 0.
        static constexpr qreal periods[] = { 0.2, 0.25, 0.5 };
        QList<StarData> list;
        for (int i = 0; i < 18; ++i) {
            // With a fixed seed the order of the draws decides the picture: adding or swapping one
            // changes the stars.
            const qreal a = random.generateDouble();
            const qreal b = random.generateDouble();
            const qreal c = random.generateDouble();
            const qreal d = random.generateDouble();
            const qreal period = periods[random.bounded(3)];
            const qreal e = random.generateDouble();
            list << StarData { b, c, d, period, 1 + 1.5 * e, a < 0.3 ? 0xFF4DFFD2u : 0xFFD8DEF0u };
        }
        return list;
    }();
    return made;
}

qreal alphaAt(const StarData& star, qreal v)
{
    const qreal wave = 0.5 + 0.5 * std::sin((v / star.period + star.phase) * 2 * M_PI);
    return 0.85 * std::clamp(wave, 0.0, 1.0);
}

} // namespace NebulaStars
