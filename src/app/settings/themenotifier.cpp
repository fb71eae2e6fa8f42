/*
 * Keeps the active theme in memory, announces changes and stores each choice through the
 * repository. A saved theme is loaded only when the constructor gets none, and setTheme may be
 * called while that read is still running. Both repository calls catch their own errors and log
 * them, so callers are not told of a failure.
 */
#include "app/settings/themenotifier.h"

#include "app/common/asyncvalue.h"
#include "core/utils/logger.h"
#include "domain/entities/settingkeys.h"
#include "domain/repositories/settingsrepository.h"

#include <QPointer>

namespace {

const Logger logger("ThemeNotifier");

} // namespace

ThemeNotifier::ThemeNotifier(
    SettingsRepository& repository, std::optional<LoomwellThemeId> initialThemeId, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_state(initialThemeId.value_or(LoomwellThemeId::standard))
{
    if (!initialThemeId)
        loadSavedTheme();
}

void ThemeNotifier::setState(LoomwellThemeId theme)
{
    // Choosing the active theme again emits nothing, though setTheme still writes it.
    if (m_state == theme)
        return;
    m_state = theme;
    emit changed();
}

void ThemeNotifier::setTheme(LoomwellThemeId theme)
{
    // Marks the choice before anything else, so a read that finishes later leaves it alone.
    m_chosen = true;
    setState(theme);
    store(theme);
}

QCoro::Task<void> ThemeNotifier::loadSavedTheme()
{
    QPointer<ThemeNotifier> self(this);
    std::optional<QString> stored;
    try {
        stored = co_await m_repository.getString(QString::fromLatin1(SettingKeys::themeId));
    } catch (...) {
        logger.warning(
            QStringLiteral("Failed to read the saved theme: ") + currentExceptionMessage());
    }
    // A choice made while the read was under way wins over the older stored one.
    if (self && !m_chosen)
        setState(LoomwellThemeIds::tryParse(stored).value_or(LoomwellThemeId::standard));
}

QCoro::Task<void> ThemeNotifier::store(LoomwellThemeId theme)
{
    try {
        co_await m_repository.setString(
            QString::fromLatin1(SettingKeys::themeId), LoomwellThemeIds::name(theme));
    } catch (...) {
        logger.warning(QStringLiteral("Failed to save the theme: ") + currentExceptionMessage());
    }
}
