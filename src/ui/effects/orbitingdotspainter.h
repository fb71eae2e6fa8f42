#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The picture of the orbiting-dots typing indicator: three coloured dots, each with a short
// fading trail, travelling round an ellipse. QML drives `progress` (one turn per 0..1); only a
// change of it repaints.
class OrbitingDotsPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    explicit OrbitingDotsPainter(QQuickItem* parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);

    void paint(QPainter* painter) override;

signals:
    void progressChanged();

private:
    qreal m_progress = 0;
};
