#pragma once

#include "animatedbackground.h"

// The astral theme's background: two slow clouds circling and eighteen twinkling stars.
class NebulaBackground : public AnimatedBackground {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit NebulaBackground(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

private:
    RadialSprite m_violetCloud;
    RadialSprite m_tealCloud;
};
