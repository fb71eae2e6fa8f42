#pragma once

#include <QList>
#include <QtGlobal>

// One star of the nebula background.
struct StarData {
    qreal x;
    qreal y;
    qreal phase;
    qreal period; // fraction of the background's cycle
    qreal radius;
    quint32 color;
};

namespace NebulaStars {

// The eighteen stars, the same on every run (they come from a fixed seed).
const QList<StarData>& stars();

// How visible a star is at cycle position `v` (0..1).
qreal alphaAt(const StarData& star, qreal v);

} // namespace NebulaStars
