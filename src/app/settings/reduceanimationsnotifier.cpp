/*
 * Keeps one boolean flag in step with the settings repository. Construction starts an asynchronous
 * read, while a toggle writes first and updates the flag in memory only once the write has
 * succeeded.
 */
#include "app/settings/reduceanimationsnotifier.h"

#include "app/common/asyncvalue.h"
#include "core/utils/logger.h"
#include "domain/entities/settingkeys.h"
#include "domain/repositories/settingsrepository.h"

#include <QPointer>

namespace {

const Logger logger("ReduceAnimationsNotifier");

} // namespace

ReduceAnimationsNotifier::ReduceAnimationsNotifier(SettingsRepository& repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
{
    load();
}

void ReduceAnimationsNotifier::setState(bool state)
{
    // Listeners hear only real changes: loading a stored false into the initial false emits
    // nothing.
    if (m_state == state)
        return;
    m_state = state;
    emit changed();
}

QCoro::Task<void> ReduceAnimationsNotifier::load()
{
    QPointer<ReduceAnimationsNotifier> self(this);
    std::optional<bool> stored;
    try {
        stored = co_await m_repository.getBool(QString::fromLatin1(SettingKeys::reduceAnimations));
    } catch (...) {
        // Animations stay on; the flag is rewritten by the next toggle.
        logger.warning(QStringLiteral("Failed to read the reduced-animation flag: ")
            + currentExceptionMessage());
    }
    // A missing flag and a failed read both leave `stored` empty, so both give false.
    if (self)
        setState(stored.value_or(false));
}

QCoro::Task<void> ReduceAnimationsNotifier::toggle()
{
    QPointer<ReduceAnimationsNotifier> self(this);
    // Fixed before the write suspends, so the value shown afterwards is exactly the one written.
    const bool next = !m_state;
    co_await m_repository.setBool(QString::fromLatin1(SettingKeys::reduceAnimations), next);
    if (self)
        setState(next);
}
