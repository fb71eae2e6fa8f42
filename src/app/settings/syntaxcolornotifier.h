#pragma once

#include "app/settings/syntaxcolorstate.h"

#include <QObject>
#include <qcoro/qcorotask.h>

class SettingsRepository;

// Syntax colouring of messages: the switch and the per-theme colour choices. Unlike the other
// settings, a change shows at once and is written afterwards, so the colour picker feels
// immediate. Every change first waits for the initial load, so a change made right after start
// is not overwritten by it.
class SyntaxColorNotifier : public QObject {
    Q_OBJECT

public:
    explicit SyntaxColorNotifier(SettingsRepository& repository, QObject* parent = nullptr);

    const SyntaxColorState& state() const { return m_state; }
    bool isLoaded() const { return m_loaded; }

    QCoro::Task<void> toggle();
    // The index is clamped to the theme's colour pool.
    QCoro::Task<void> setColorIndex(LoomwellThemeId theme, SyntaxCategory category, int index);

signals:
    void changed();
    // Once, when the initial load has finished, whether it succeeded or not.
    void loadFinished();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> waitForLoad();
    void setState(SyntaxColorState state);

    SettingsRepository& m_repository;
    SyntaxColorState m_state;
    bool m_loaded = false;
};
