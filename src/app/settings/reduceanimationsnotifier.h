#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

class SettingsRepository;

// The user's request for fewer animations. False until the stored flag is read.
class ReduceAnimationsNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceAnimations READ state NOTIFY changed)

public:
    explicit ReduceAnimationsNotifier(SettingsRepository& repository, QObject* parent = nullptr);

    bool state() const { return m_state; }

    // Stores the negated flag and then shows it; a failed write throws and changes nothing.
    QCoro::Task<void> toggle();

signals:
    void changed();

private:
    QCoro::Task<void> load();
    void setState(bool state);

    SettingsRepository& m_repository;
    bool m_state = false;
};
