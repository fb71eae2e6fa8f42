/*
 * Edits a model and prompt pair as a draft, for either the summary or the ghostwriting settings.
 * Stored text flows into the draft only while it is not dirty; typing marks it dirty, and a save
 * that matches the draft clears the mark. Saves run one at a time, and a request to leave waits
 * for the running one, which signals when leaving is possible. A reset empties the draft and
 * writes default values through the notifier.
 */
#include "app/settings/settingstextmodel.h"

#include "app/appcontext.h"
#include "app/settings/settingsnotifier.h"
#include "core/errors/errordescription.h"
#include "core/utils/logger.h"

#include <QPointer>

namespace {

const Logger logger("SettingsTextModel");

} // namespace

SettingsTextModel::SettingsTextModel(AppContext* context, QObject* parent)
    : SettingsScreenModel(context, parent)
{
    if (!context)
        return;
    connect(&context->settingsNotifier(), &SettingsNotifier::changed, this,
        &SettingsTextModel::takeStored);
    takeStored();
}

void SettingsTextModel::setTarget(Target target)
{
    if (m_target == target)
        return;
    m_target = target;
    // Must come before takeStored(), which refuses to replace a dirty draft. Unsaved edits to the
    // previous target are dropped here.
    setDirty(false);
    takeStored();
}

void SettingsTextModel::takeStored()
{
    // Every settings change ends up here, including unrelated ones, so this test is what keeps
    // them from overwriting text being typed.
    if (m_dirty || !context())
        return;
    const AppSettingsEntity* stored = context()->settingsNotifier().state().value();
    if (!stored)
        return;
    const bool summary = m_target == Target::Summary;
    const QString model = summary ? stored->summaryModel() : stored->ghostwritingModel();
    const QString prompt = summary ? stored->summaryPrompt() : stored->ghostwritingPrompt();
    if (model == m_model && prompt == m_prompt)
        return;
    m_model = model;
    m_prompt = prompt;
    emit textChanged();
}

void SettingsTextModel::setModel(const QString& model)
{
    if (m_model == model)
        return;
    m_model = model;
    setDirty(true);
    emit textChanged();
}

void SettingsTextModel::setPrompt(const QString& prompt)
{
    if (m_prompt == prompt)
        return;
    m_prompt = prompt;
    setDirty(true);
    emit textChanged();
}

void SettingsTextModel::setDirty(bool dirty)
{
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    emit dirtyChanged();
}

void SettingsTextModel::saveText()
{
    if (m_dirty && !m_saving && context())
        runSave();
}

void SettingsTextModel::saveAndLeave()
{
    if (m_saving) {
        // The running save leaves when it is done.
        m_leaving = true;
        return;
    }
    // With nothing to save, leaving is granted at once, without a write.
    if (!m_dirty || !context()) {
        emit readyToLeave();
        return;
    }
    m_leaving = true;
    runSave();
}

// Needs a context, which the callers check before a save starts. The target is read before the
// first suspension, so a later switch does not redirect a write under way.
QCoro::Task<void> SettingsTextModel::write(QString model, QString prompt)
{
    SettingsNotifier& settings = context()->settingsNotifier();
    if (m_target == Target::Summary)
        co_await settings.setSummaryText(std::move(model), std::move(prompt));
    else
        co_await settings.setGhostwritingText(std::move(model), std::move(prompt));
}

QCoro::Task<void> SettingsTextModel::runSave()
{
    QPointer<SettingsTextModel> self(this);
    m_saving = true;
    // Snapshot of what is being saved, compared with the draft afterwards to notice typing during
    // the write.
    const QString model = m_model;
    const QString prompt = m_prompt;
    bool saved = false;
    try {
        co_await write(model, prompt);
        saved = true;
    } catch (...) {
        logger.warning(QStringLiteral("Could not save the text settings: ")
            + ErrorDescription::describe(std::current_exception()));
        if (self)
            self->raiseError(std::current_exception());
    }
    if (!self)
        co_return;
    m_saving = false;
    if (!saved) {
        // A failed save cancels the leave; the draft stays dirty, so it can be saved again.
        m_leaving = false;
        co_return;
    }
    // If "abc" was saved but the draft now reads "abcd", the draft stays dirty. With a leave
    // pending, another save starts and m_leaving stays set for it; otherwise the newer text waits
    // for the next save.
    if (m_model == model && m_prompt == prompt) {
        setDirty(false);
    } else if (m_leaving) {
        // Typed into while it was saved: save what is there now before leaving.
        runSave();
        co_return;
    }
    if (m_leaving && !m_dirty) {
        m_leaving = false;
        emit readyToLeave();
    }
}

void SettingsTextModel::resetToDefaults()
{
    if (!context())
        return;
    m_model.clear();
    m_prompt.clear();
    // Leaves nothing to save, so takeStored() may fill the draft from the record again.
    setDirty(false);
    emit textChanged();
    runReset();
}

QCoro::Task<void> SettingsTextModel::runReset()
{
    QPointer<SettingsTextModel> self(this);
    SettingsNotifier& settings = context()->settingsNotifier();
    try {
        if (m_target == Target::Summary) {
            // Each step is a separate write, awaited in order; the first failure skips the rest,
            // while earlier steps stay saved.
            co_await settings.setSummaryEnabled(false);
            co_await settings.setSummaryTriggerInterval(40);
            co_await settings.setSummaryRecentMessageCount(20);
            co_await settings.setSummaryMaxTokens(1024);
            co_await settings.setSummaryText({}, {});
        } else {
            co_await settings.setGhostwritingEnabled(false);
            co_await settings.setGhostwritingText({}, {});
        }
    } catch (...) {
        logger.warning(QStringLiteral("Could not reset the settings: ")
            + ErrorDescription::describe(std::current_exception()));
        if (self)
            self->raiseError(std::current_exception());
    }
}
