#pragma once

#include <QList>
#include <QRandomGenerator>

// One falling petal; positions are fractions of the area, speeds per second.
struct PetalData {
    qreal baseX;
    qreal y;
    qreal x;
    qreal fallSpeed;
    qreal swayAmplitude;
    qreal swayFrequency;
    qreal spin;
    qreal size;
    qreal opacity;
    qreal rotation;
};

// The six petals of the sakura background and their motion, apart from any painting.
class SakuraPetalField {
public:
    static constexpr int petalCount = 6;
    // A frame gap longer than this (the window was hidden, the machine stalled) is taken as
    // this long, so petals never jump.
    static constexpr qreal maxStep = 0.1;

    explicit SakuraPetalField(QRandomGenerator random = QRandomGenerator::securelySeeded());

    // Moves the petals on by `seconds` (clamped to [0, maxStep]).
    void advance(qreal seconds);

    const QList<PetalData>& petals() const { return m_petals; }
    qreal elapsed() const { return m_elapsed; }

private:
    qreal next() { return m_random.generateDouble(); }

    QRandomGenerator m_random;
    QList<PetalData> m_petals;
    qreal m_elapsed = 0;
};
