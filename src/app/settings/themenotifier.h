#pragma once

#include "core/constants/loomwellthemeid.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <optional>

class SettingsRepository;

// The chosen theme. A change shows at once; the choice is written behind it, and a failed
// write keeps the theme for this run only.
class ThemeNotifier : public QObject {
    Q_OBJECT

public:
    // With an initial theme (read at start, before the first frame) nothing is read again;
    // without one the notifier starts at the standard theme and loads the saved one.
    ThemeNotifier(SettingsRepository& repository, std::optional<LoomwellThemeId> initialThemeId,
        QObject* parent = nullptr);

    LoomwellThemeId state() const { return m_state; }
    void setTheme(LoomwellThemeId theme);

signals:
    void changed();

private:
    QCoro::Task<void> loadSavedTheme();
    QCoro::Task<void> store(LoomwellThemeId theme);
    void setState(LoomwellThemeId theme);

    SettingsRepository& m_repository;
    LoomwellThemeId m_state = LoomwellThemeId::standard;
    bool m_chosen = false;
};
