/*
 * Holds the form state of one prompt, loads it by id and writes it back as an update or a new
 * entry. Setting the id starts the load, which fills the name and texts and recomputes the
 * warnings before the screen turns ready. Editing a text recomputes the warnings at once, from
 * both texts together. Saving passes trimmed copies to a coroutine that tells the outcome through
 * a notice and closes the screen only on success. Load and save both check that the model still
 * exists after waiting on the repository.
 */
#include "app/prompts/systemprompteditmodel.h"

#include "app/appcontext.h"
#include "app/prompts/systempromptsmodel.h"
#include "app/prompts/systempromptwarnings.h"
#include "core/errors/errordescription.h"
#include "domain/entities/systempromptentity.h"
#include "domain/repositories/systempromptrepository.h"

#include <QDateTime>
#include <QPointer>

SystemPromptEditModel::SystemPromptEditModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
{
    // A new prompt has nothing to load.
    setReady();
}

void SystemPromptEditModel::setPromptId(qint64 id)
{
    if (id == m_promptId)
        return;
    // Negative ids count as "new prompt": -5 is kept as 0, and no load follows.
    m_promptId = id > 0 ? id : 0;
    emit promptChanged();
    if (m_promptId > 0 && context()) {
        // Loading is set before the read starts, which also blocks `save` until the texts are in.
        setLoading();
        load(m_promptId);
    }
}

void SystemPromptEditModel::setPreHistory(const QString& text)
{
    if (text == m_preHistory)
        return;
    m_preHistory = text;
    emit textsChanged();
    updateWarnings();
}

void SystemPromptEditModel::setPostHistory(const QString& text)
{
    if (text == m_postHistory)
        return;
    m_postHistory = text;
    emit textsChanged();
    updateWarnings();
}

void SystemPromptEditModel::updateWarnings()
{
    using namespace SystemPromptWarnings;
    QVariantList shown;
    // The order of the banners is the order `warningsFor` returns.
    for (const Warning& warning : warningsFor(m_preHistory, m_postHistory)) {
        const QString kind = warning.kind == Kind::VeryLarge ? QStringLiteral("veryLarge")
            : warning.kind == Kind::Large                    ? QStringLiteral("large")
                                                             : QStringLiteral("macros");
        shown.append(QVariantMap {
            { QStringLiteral("kind"), kind }, { QStringLiteral("text"), warning.text } });
    }
    // Most keystrokes leave the warnings as they were; without this check the banners would be
    // told to redraw for each one.
    if (shown == m_warnings)
        return;
    m_warnings = shown;
    emit warningsChanged();
}

QCoro::Task<void> SystemPromptEditModel::load(qint64 id)
{
    QPointer<SystemPromptEditModel> self(this);
    try {
        const SystemPromptEntity prompt
            = co_await context()->systemPromptRepository().getSystemPromptById(id);
        // The id can change during the read. If 3 is requested and then 7, the answer for 3 is
        // dropped here rather than shown under 7.
        if (!self || self->m_promptId != id)
            co_return;
        if (prompt.type() == SystemPromptType::harborLamp
            || prompt.type() == SystemPromptType::paprika) {
            // The fields stay unfilled and the screen never turns ready, since another screen
            // takes over.
            emit redirected(SystemPromptsModel::editRouteFor(prompt.type()), id);
            co_return;
        }
        m_name = prompt.name();
        m_sourceFile = prompt.sourceFile().value_or(QString());
        m_imported = prompt.type() == SystemPromptType::imported;
        emit promptChanged();
        // Both texts are set directly and not through their setters, so views and warnings are
        // updated once, with the pair complete.
        m_preHistory = prompt.preHistoryContent();
        m_postHistory = prompt.postHistoryContent();
        emit textsChanged();
        updateWarnings();
        setReady();
    } catch (...) {
        if (self) {
            self->raiseNotice(QStringLiteral("Failed to load prompt: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
            // There is nothing to edit after a failed load, so the screen closes once the notice
            // is raised.
            emit self->finished();
        }
    }
}

QString SystemPromptEditModel::validateName(const QString& name)
{
    return name.trimmed().isEmpty() ? QStringLiteral("Name is required") : QString();
}

void SystemPromptEditModel::save(const QString& name)
{
    // The ready check matters: saving during a load would write the still empty texts over the
    // stored ones. An invalid name is refused without a notice; `validateName` supplies the
    // message for the field.
    if (m_saving || status() != Status::Ready || !validateName(name).isEmpty() || !context())
        return;
    // Only the copies are trimmed; the texts in the form keep their blanks as typed.
    store(name.trimmed(), m_preHistory.trimmed(), m_postHistory.trimmed());
}

void SystemPromptEditModel::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

QCoro::Task<void> SystemPromptEditModel::store(
    QString name, QString preHistory, QString postHistory)
{
    QPointer<SystemPromptEditModel> self(this);
    SystemPromptRepository& prompts = context()->systemPromptRepository();
    // Copied before any wait, so the choice between update and create, and the notice that
    // follows, fit the prompt that was on screen when saving began.
    const qint64 id = m_promptId;
    setSaving(true);
    try {
        // Entities are built into named locals, not as temporaries of a co_await's
        // expression: GCC 12 may destroy such temporaries twice.
        if (id > 0) {
            // Read again and changed in place: the type, the source file and the default mark
            // stay as stored, so saving the default prompt keeps it the default.
            const SystemPromptEntity stored = co_await prompts.getSystemPromptById(id);
            SystemPromptEntity updated = stored.withName(std::move(name))
                                             .withPreHistoryContent(std::move(preHistory))
                                             .withPostHistoryContent(std::move(postHistory));
            co_await prompts.updateSystemPrompt(std::move(updated));
        } else {
            // One reading of the clock serves both times, so a new prompt has equal creation and
            // update times.
            const QDateTime now = QDateTime::currentDateTime();
            SystemPromptEntity created({ .id = 0,
                .name = std::move(name),
                .type = SystemPromptType::custom,
                .preHistoryContent = std::move(preHistory),
                .postHistoryContent = std::move(postHistory),
                .isDefault = false,
                .createdAt = now,
                .updatedAt = now });
            co_await prompts.createSystemPrompt(std::move(created));
        }
        if (self) {
            self->raiseNotice(id > 0 ? QStringLiteral("System prompt updated")
                                     : QStringLiteral("System prompt created"),
                NoticeCenter::Tone::Success);
            // Saving ends before `finished` is emitted, so handlers that close the screen do not
            // find it busy.
            self->setSaving(false);
            emit self->finished();
        }
    } catch (...) {
        if (self) {
            self->raiseNotice(QStringLiteral("Failed to save: ")
                    + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
            // The screen stays open with its texts after a failure, so the user can save again.
            self->setSaving(false);
        }
    }
}
