#pragma once

#include "animatedbackground.h"

// The ember theme's background: a warm glow rising from below the bottom edge, breathing with a
// few overlaid waves so it never looks like a plain pulse.
class CandleFlickerBackground : public AnimatedBackground {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit CandleFlickerBackground(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    // The glow's strength at cycle position v (0..1).
    static qreal intensityAt(qreal v);

private:
    RadialSprite m_glow;
};
