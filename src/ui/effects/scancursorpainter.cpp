/*
 * Paints a scan line with a fading band and a blinking block from two stored values; a setter that
 * sees a real change stores it, signals and asks for a repaint.
 */
#include "scancursorpainter.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

const QColor cyan = QColor::fromRgba(0xFF00F0FF);

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

ScanCursorPainter::ScanCursorPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void ScanCursorPainter::setBlink(qreal blink)
{
    if (qFuzzyCompare(blink, m_blink))
        return;
    m_blink = blink;
    emit blinkChanged();
    update();
}

void ScanCursorPainter::setSweep(qreal sweep)
{
    if (qFuzzyCompare(sweep, m_sweep))
        return;
    m_sweep = sweep;
    emit sweepChanged();
    update();
}

void ScanCursorPainter::paint(QPainter* painter)
{
    const qreal w = width();
    const qreal h = height();
    const qreal lineX = m_sweep * w;

    // With a sweep of 0.5 and a width of 200, the band runs from x = 88, fully transparent, to the
    // line at 100.
    QLinearGradient band(lineX - 12, 0, lineX, 0);
    band.setColorAt(0, withAlpha(cyan, 0));
    band.setColorAt(1, withAlpha(cyan, 0.12));
    painter->fillRect(QRectF(lineX - 12, 0, 12, h), band);

    painter->setPen(QPen(withAlpha(cyan, 0.25), 1));
    painter->drawLine(QPointF(lineX, 0), QPointF(lineX, h));

    // Clamped since setBlink() takes numbers outside 0..1 as they come.
    painter->fillRect(QRectF(4, (h - 18) / 2, 8, 18), withAlpha(cyan, qBound(0.0, m_blink, 1.0)));
}
