/*
 * Holds the syntax colour state in memory and keeps it in step with two stored settings, the
 * switch and the encoded colour map. The constructor starts load, and toggle and setColorIndex
 * wait for it before they read m_state. They then replace the state, which emits changed, and
 * write to the repository last, so a failed write reaches the caller as an exception while the new
 * state stays in memory.
 */
#include "app/settings/syntaxcolornotifier.h"

#include "app/common/asyncvalue.h"
#include "core/utils/logger.h"
#include "domain/entities/settingkeys.h"
#include "domain/repositories/settingsrepository.h"

#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace {

const Logger logger("SyntaxColorNotifier");

} // namespace

SyntaxColorNotifier::SyntaxColorNotifier(SettingsRepository& repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
{
    load();
}

void SyntaxColorNotifier::setState(SyntaxColorState state)
{
    m_state = std::move(state);
    emit changed();
}

QCoro::Task<void> SyntaxColorNotifier::load()
{
    QPointer<SyntaxColorNotifier> self(this);
    // Two reads: the notifier may be gone between them, so nothing of it is touched after the
    // first one. The repository outlives every notifier.
    SettingsRepository& repository = m_repository;
    // Stays empty when either read or the decoding throws, so the state is replaced as a whole or
    // falls back to the default, never half loaded.
    std::optional<SyntaxColorState> loaded;
    try {
        const std::optional<bool> enabled
            = co_await repository.getBool(QString::fromLatin1(SettingKeys::syntaxColorEnabled));
        const std::optional<QString> text
            = co_await repository.getString(QString::fromLatin1(SettingKeys::syntaxColorMappings));
        SyntaxColorState::Mappings mappings;
        if (text && !text->isEmpty())
            mappings = SyntaxColorState::decodeMappings(*text);
        loaded = SyntaxColorState(enabled.value_or(false), std::move(mappings));
    } catch (...) {
        // Colouring is an extra: a broken stored value means plain messages, not an error.
        logger.warning(
            QStringLiteral("Failed to read the syntax colours: ") + currentExceptionMessage());
    }
    if (!self)
        co_return;
    setState(loaded.value_or(SyntaxColorState()));
    // Set before the signal, so code resumed by loadFinished already sees the loaded state and
    // flag.
    m_loaded = true;
    emit loadFinished();
}

QCoro::Task<void> SyntaxColorNotifier::waitForLoad()
{
    // loadFinished comes only once; waiting for it after the load would never resume.
    if (!m_loaded)
        co_await qCoro(this, &SyntaxColorNotifier::loadFinished);
}

QCoro::Task<void> SyntaxColorNotifier::toggle()
{
    co_await waitForLoad();
    // Read after the wait, so the stored switch is what gets inverted, not the initial false.
    const bool enabled = !m_state.enabled();
    setState(m_state.copyWith(enabled));
    co_await m_repository.setBool(QString::fromLatin1(SettingKeys::syntaxColorEnabled), enabled);
}

QCoro::Task<void> SyntaxColorNotifier::setColorIndex(
    LoomwellThemeId theme, SyntaxCategory category, int index)
{
    co_await waitForLoad();
    SyntaxColorState::Mappings mappings = m_state.mappings();
    // Only this theme's entry changes; the subscript creates the theme's map when it has none yet.
    mappings[theme][category] = SyntaxColorState::clampIndex(theme, index);
    // Encoded before the map is moved into the new state below.
    const QString text = SyntaxColorState::encodeMappings(mappings);
    setState(m_state.copyWith(std::nullopt, std::move(mappings)));
    co_await m_repository.setString(QString::fromLatin1(SettingKeys::syntaxColorMappings), text);
}
