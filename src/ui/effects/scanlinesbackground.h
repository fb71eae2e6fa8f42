#pragma once

#include "animatedbackground.h"

#include <QImage>
#include <QTimer>

// The neon theme's background: a vignette, a scan line sweeping down with its glow, and now and
// then a one-frame glitch band.
class ScanLinesBackground : public AnimatedBackground {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal glitch READ glitch NOTIFY glitchChanged)

public:
    explicit ScanLinesBackground(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    // -1 when no glitch shows, else where the band is (0..1 of the height).
    qreal glitch() const { return m_glitch; }

signals:
    void glitchChanged();

protected:
    void componentComplete() override;
    void onPausedChanged() override;

private:
    void scheduleGlitch();
    void showGlitch();
    void setGlitch(qreal glitch);

    QTimer m_glitchTimer;
    QTimer m_glitchEnd;
    qreal m_glitch = -1;
    QImage m_vignette;
};
