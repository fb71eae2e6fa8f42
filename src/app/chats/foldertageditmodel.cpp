/*
 * Carries a name from the dialog to the subclass's store(). begin() resets the state for an
 * opening, submit() checks the text, and run() awaits the store and ends in finished() or in an
 * error under the field. The busy flag keeps a second submit out, while the opening number ties a
 * running store to the opening that started it.
 */
#include "app/chats/foldertageditmodel.h"

#include "core/errors/errordescription.h"

#include <QPointer>
#include <QStringView>

FolderTagEditModel::FolderTagEditModel(AppContext* context, int maxLength, QObject* parent)
    : ScreenModel(context, parent)
    , m_maxLength(maxLength)
{
    // Nothing to load: the dialog is given what it edits.
    if (context)
        setReady();
}

QString FolderTagEditModel::problemWith(const QString& name, int maxLength)
{
    // Checks run on the trimmed text, so a name of spaces alone is empty and outer spaces do not
    // count towards the length.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Name cannot be empty");
    // By code point, so a format character outside the basic plane (a tag character, say) is
    // seen whole rather than as two surrogates.
    for (const char32_t point : QStringView(trimmed).toUcs4()) {
        const QChar::Category category = QChar::category(point);
        // The format category includes the zero-width joiner (U+200D), so an emoji sequence built
        // with it is refused.
        if (category == QChar::Other_Control || category == QChar::Other_Format)
            return QStringLiteral("Name contains invalid characters");
    }
    // The field takes no more, so only a caller other than the dialog gets here.
    if (trimmed.size() > maxLength)
        return QStringLiteral("Name cannot be longer than %1 characters").arg(maxLength);
    return {};
}

void FolderTagEditModel::begin(qint64 id, const QString& name)
{
    // A store still running is not cancelled and may yet succeed; the new number only makes run()
    // drop its outcome. That is why busy can be cleared below.
    ++m_opening;
    m_id = id > 0 ? id : 0;
    m_initialName = m_id > 0 ? name : QString();
    setBusy(false);
    setNameError({});
    // Emitted even when id and name are unchanged, so opening the same item twice still notifies.
    emit openedChanged();
}

void FolderTagEditModel::submit(const QString& text)
{
    if (m_busy || !context())
        return;
    const QString problem = problemWith(text, m_maxLength);
    if (!problem.isEmpty()) {
        setNameError(problem);
        return;
    }
    run(m_id, text.trimmed());
}

QCoro::Task<void> FolderTagEditModel::run(qint64 id, QString name)
{
    QPointer<FolderTagEditModel> self(this);
    // Kept in the coroutine to compare after the wait: if this is 3 and the dialog is opened
    // again, m_opening is 4 and the result is ignored.
    const quint64 opening = m_opening;
    setBusy(true);
    setNameError({});
    try {
        const qint64 result = co_await store(id, std::move(name));
        if (!self || self->m_opening != opening)
            co_return;
        // Cleared before finished(), so a handler that submits again is not turned away.
        self->setBusy(false);
        emit self->finished(result);
    } catch (...) {
        if (!self || self->m_opening != opening)
            co_return;
        self->setBusy(false);
        self->setNameError(self->failureText(std::current_exception()));
    }
}

QString FolderTagEditModel::failureText(const std::exception_ptr& error) const
{
    return QStringLiteral("Failed: ") + ErrorDescription::describe(error);
}

void FolderTagEditModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void FolderTagEditModel::setNameError(const QString& error)
{
    if (m_nameError == error)
        return;
    m_nameError = error;
    emit nameErrorChanged();
}
