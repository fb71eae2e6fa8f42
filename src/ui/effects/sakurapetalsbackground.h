#pragma once

#include "animatedbackground.h"
#include "sakurapetalfield.h"

#include <QElapsedTimer>

// The hanami theme's background: six petals drifting down, swaying and turning.
class SakuraPetalsBackground : public AnimatedBackground {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SakuraPetalsBackground(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

protected:
    void onTick() override;
    void onPausedChanged() override;

private:
    SakuraPetalField m_field;
    QElapsedTimer m_clock;
};
