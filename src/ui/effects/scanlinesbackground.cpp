/*
 * Paints a vignette, a moving scan line and a brief glitch band. The line follows progress(),
 * while the glitch runs on two single-shot timers that start each other: one waits, showGlitch()
 * picks a place, the other clears it and schedules the next wait. Pausing breaks that loop and
 * resuming starts it again. m_glitch links the timers to paint(), with -1 for no band.
 */
#include "scanlinesbackground.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>

ScanLinesBackground::ScanLinesBackground(QQuickItem* parent)
    : AnimatedBackground(parent)
{
    m_glitchTimer.setSingleShot(true);
    m_glitchEnd.setSingleShot(true);
    m_glitchEnd.setInterval(16);
    connect(&m_glitchTimer, &QTimer::timeout, this, &ScanLinesBackground::showGlitch);
    connect(&m_glitchEnd, &QTimer::timeout, this, [this] {
        setGlitch(-1);
        scheduleGlitch();
    });
}

void ScanLinesBackground::componentComplete()
{
    AnimatedBackground::componentComplete();
    if (!paused())
        scheduleGlitch();
}

void ScanLinesBackground::onPausedChanged()
{
    if (paused()) {
        // Either timer may be pending. With m_glitchEnd stopped, nothing else would clear a band
        // that is showing, so it is cleared here.
        m_glitchTimer.stop();
        m_glitchEnd.stop();
        setGlitch(-1);
    } else {
        scheduleGlitch();
    }
}

void ScanLinesBackground::scheduleGlitch()
{
    // bounded(6) gives 0 to 5, so the wait is 15 to 20 seconds. A timer that already runs is
    // restarted, so a second call adds no second loop.
    m_glitchTimer.start((15 + QRandomGenerator::global()->bounded(6)) * 1000);
}

void ScanLinesBackground::showGlitch()
{
    setGlitch(QRandomGenerator::global()->generateDouble());
    m_glitchEnd.start();
}

void ScanLinesBackground::setGlitch(qreal glitch)
{
    if (glitch == m_glitch)
        return;
    m_glitch = glitch;
    emit glitchChanged();
    update();
}

void ScanLinesBackground::paint(QPainter* painter)
{
    const QRectF area = boundingRect();
    const QSize size = area.size().toSize();
    if (size.isEmpty())
        return;
    // The vignette only changes with the size: draw it once into an image.
    if (m_vignette.size() != size) {
        m_vignette = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels.
        m_vignette.fill(Qt::transparent);
        QPainter vignette(&m_vignette);
        const qreal radius = 0.85 * std::min(area.width(), area.height());
        fillRadial(&vignette, area, area.center(), radius,
            { { 0, QColor(0, 0, 0, 0) }, { 1, QColor::fromRgba(0x40000000) } });
    }
    painter->drawImage(QPointF(0, 0), m_vignette);

    const qreal lineY = progress() * area.height();
    QLinearGradient glow(0, lineY - 20, 0, lineY + 20);
    glow.setColorAt(0, QColor::fromRgba(0x0000F0FF));
    glow.setColorAt(0.5, QColor::fromRgba(0x1A00F0FF));
    glow.setColorAt(1, QColor::fromRgba(0x0000F0FF));
    painter->fillRect(QRectF(0, lineY - 20, area.width(), 40), glow);
    painter->setPen(QPen(QColor::fromRgba(0x3300F0FF), 2.5));
    painter->drawLine(QPointF(0, lineY), QPointF(area.width(), lineY));

    if (m_glitch >= 0) {
        // With a glitch of 0.5 and a height of 800, the band starts at 400 and is 10 high.
        painter->fillRect(QRectF(4, m_glitch * area.height(), area.width() - 8, 6 + 8 * m_glitch),
            QColor::fromRgba(0x1A00F0FF));
    }
}
