#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The picture of the scan-cursor typing indicator: a sweeping scan line with a fading band
// behind it, and a blinking block cursor. QML drives `blink` and `sweep`; a change of either is
// the only thing that repaints.
class ScanCursorPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Opacity of the block, 0..1.
    Q_PROPERTY(qreal blink READ blink WRITE setBlink NOTIFY blinkChanged)
    // Position of the scan line as a fraction of the width, 0..1.
    Q_PROPERTY(qreal sweep READ sweep WRITE setSweep NOTIFY sweepChanged)

public:
    explicit ScanCursorPainter(QQuickItem* parent = nullptr);

    qreal blink() const { return m_blink; }
    void setBlink(qreal blink);
    qreal sweep() const { return m_sweep; }
    void setSweep(qreal sweep);

    void paint(QPainter* painter) override;

signals:
    void blinkChanged();
    void sweepChanged();

private:
    qreal m_blink = 0;
    qreal m_sweep = 0;
};
