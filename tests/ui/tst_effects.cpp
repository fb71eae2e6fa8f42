/*
 * Checks the numbers behind four visual effects without drawing anything: petal movement, the
 * fixed star list, the candle's intensity curve and the particles of a burst. Petals and stars are
 * tested from known seeds, so exact values can be compared; bursts take no seed here and are
 * sampled for ranges only.
 */
#include "effects/candleflickerbackground.h"
#include "effects/nebulastars.h"
#include "effects/sakurapetalfield.h"
#include "effects/stardustburst.h"

#include <QTest>

class TestEffects : public QObject {
    Q_OBJECT

private slots:
    void petalsFallAndWrapToTheTop();
    void aLongGapMovesPetalsOnlyOneShortStep();
    void nebulaStarsAreTheSameOnEveryRun();
    void candleIntensityStaysInRange();
    void stardustHasTwelveToEighteenParticles();
};

void TestEffects::petalsFallAndWrapToTheTop()
{
    SakuraPetalField field(QRandomGenerator(7));
    QCOMPARE(field.petals().size(), SakuraPetalField::petalCount);
    const QList<PetalData> before = field.petals();
    // The step has to be short enough that no petal wraps, since a wrap makes y smaller; seed 7
    // fixes where they start.
    field.advance(0.05);
    for (int i = 0; i < before.size(); ++i) {
        QVERIFY(field.petals()[i].y > before[i].y);
        QVERIFY(field.petals()[i].rotation > before[i].rotation);
    }
    // Long enough for every petal to pass the bottom edge at least once.
    bool wrapped = false;
    for (int step = 0; step < 20000; ++step) {
        // A copy, so that advancing can't alter the positions compared against.
        const QList<PetalData> previous = field.petals();
        field.advance(0.1);
        for (int i = 0; i < previous.size(); ++i) {
            const PetalData& petal = field.petals()[i];
            // The limit is 1.1014: a petal may run slightly past 1.1 within a step before it
            // wraps.
            QVERIFY(petal.y <= 1.1 + 0.1 * 0.014);
            // Only a wrap makes y smaller, and it lands exactly on -0.05 whatever the overshoot
            // was.
            if (petal.y < previous[i].y) {
                QCOMPARE(petal.y, -0.05);
                wrapped = true;
            }
            QVERIFY(std::abs(petal.x - petal.baseX) <= petal.swayAmplitude + 1e-9);
        }
    }
    // Without this the test would also pass if no petal ever wrapped.
    QVERIFY(wrapped);
}

void TestEffects::aLongGapMovesPetalsOnlyOneShortStep()
{
    // Equal seeds give equal fields, so any difference afterwards comes from the step length.
    SakuraPetalField a(QRandomGenerator(3));
    SakuraPetalField b(QRandomGenerator(3));
    a.advance(30.0); // the window came back after half a minute away
    b.advance(SakuraPetalField::maxStep);
    QCOMPARE(a.elapsed(), SakuraPetalField::maxStep);
    for (int i = 0; i < a.petals().size(); ++i)
        QCOMPARE(a.petals()[i].y, b.petals()[i].y);
    // A negative step must not turn the clock back.
    a.advance(-1);
    QCOMPARE(a.elapsed(), SakuraPetalField::maxStep);
}

void TestEffects::nebulaStarsAreTheSameOnEveryRun()
{
    const QList<StarData>& stars = NebulaStars::stars();
    QCOMPARE(stars.size(), 18);
    // Replaying the seed gives every star again, in the order its numbers are drawn.
    QRandomGenerator replay(42);
    for (const StarData& star : stars) {
        // Drawn first but used last, for the colour; moving this line would shift every number
        // after it.
        const qreal a = replay.generateDouble();
        QCOMPARE(star.x, replay.generateDouble());
        QCOMPARE(star.y, replay.generateDouble());
        QCOMPARE(star.phase, replay.generateDouble());
        // The result is dropped, but the draw must happen or the radius would get the wrong
        // number.
        replay.bounded(3);
        QCOMPARE(star.radius, 1 + 1.5 * replay.generateDouble());
        QCOMPARE(star.color, a < 0.3 ? 0xFF4DFFD2u : 0xFFD8DEF0u);
        QVERIFY(star.period == 0.2 || star.period == 0.25 || star.period == 0.5);
        for (qreal v = 0; v <= 1; v += 0.01) {
            const qreal alpha = NebulaStars::alphaAt(star, v);
            QVERIFY(alpha >= 0 && alpha <= 0.85);
        }
    }
}

void TestEffects::candleIntensityStaysInRange()
{
    // Comes to about 0.471.
    QCOMPARE(CandleFlickerBackground::intensityAt(0),
        0.42 * (1 + 0.1 * std::sin(0.7) + 0.06 * std::sin(1.3)));
    for (qreal v = 0; v <= 1; v += 0.001) {
        const qreal intensity = CandleFlickerBackground::intensityAt(v);
        QVERIFY(intensity > 0.2 && intensity < 0.7);
    }
}

void TestEffects::stardustHasTwelveToEighteenParticles()
{
    // One burst shows only one random outcome, so fifty are tried.
    for (int run = 0; run < 50; ++run) {
        StardustBurst burst;
        QVERIFY(burst.particles().size() >= 12 && burst.particles().size() <= 18);
        for (const StardustBurst::Particle& particle : burst.particles()) {
            QVERIFY(particle.distance >= 100 && particle.distance < 200);
            QVERIFY(particle.size >= 2 && particle.size < 4);
            QVERIFY(particle.color.alphaF() >= 0.39f && particle.color.alphaF() <= 0.81f);
        }
    }
}

QTEST_MAIN(TestEffects)
#include "tst_effects.moc"
