#pragma once

#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A one-shot burst of star dust behind an avatar: particles fly out, sink a little and fade.
// QML runs `progress` from 0 to 1 once.
class StardustBurst : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        bool burstEnabled READ isBurstEnabled WRITE setBurstEnabled NOTIFY burstEnabledChanged)
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    struct Particle {
        qreal angle;
        qreal distance;
        qreal size;
        QColor color;
    };

    explicit StardustBurst(QQuickItem* parent = nullptr);

    bool isBurstEnabled() const { return m_enabled; }
    void setBurstEnabled(bool enabled);
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    const QList<Particle>& particles() const { return m_particles; }

    void paint(QPainter* painter) override;

signals:
    void burstEnabledChanged();
    void progressChanged();

private:
    bool m_enabled = false;
    qreal m_progress = 0;
    QList<Particle> m_particles;
};
