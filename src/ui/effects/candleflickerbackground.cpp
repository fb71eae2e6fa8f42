#include "candleflickerbackground.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace {

// Alphas in whole 1/255 steps, as a colour channel holds them.
QColor withAlpha(quint32 rgb, qreal alpha)
{
    QColor color = QColor::fromRgba(rgb);
    color.setAlpha(qRound(std::clamp(alpha, 0.0, 1.0) * 255));
    return color;
}

} // namespace

CandleFlickerBackground::CandleFlickerBackground(QQuickItem* parent)
    : AnimatedBackground(parent)
    , m_glow({ { 0, withAlpha(0xFFE8A849, 1) }, { 0.5, withAlpha(0xFF8B2252, 0.4) },
          { 1, withAlpha(0xFF8B2252, 0) } })
{
}

qreal CandleFlickerBackground::intensityAt(qreal v)
{
    const qreal t = 2 * M_PI * v;
    const qreal wave
        = 1 + 0.15 * std::sin(t) + 0.1 * std::sin(2.3 * t + 0.7) + 0.06 * std::sin(5.1 * t + 1.3);
    return std::clamp(0.42 * wave, 0.0, 1.0);
}

void CandleFlickerBackground::paint(QPainter* painter)
{
    const QRectF area = boundingRect();
    const qreal t = 2 * M_PI * progress();
    const qreal intensity = intensityAt(progress());
    const qreal radius
        = 0.7 * (1 + 0.1 * std::sin(0.8 * t + 0.5)) * std::min(area.width(), area.height());
    // The gradient's alphas all scale with the intensity, so fading one drawn at full strength
    // is the same picture.
    m_glow.draw(painter, QPointF(0.5 * area.width(), 1.05 * area.height()), radius, intensity);
}
