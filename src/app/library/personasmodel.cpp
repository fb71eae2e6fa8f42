/*
 * Shows the stored personas as a live list and changes them through the repository. A watch feeds
 * the list, so setDefault() and remove() edit no rows themselves: they hand a repository task to
 * run(), and a change shows once the watch delivers it. Without a context the list is not watched
 * and both actions do nothing.
 */
#include "app/library/personasmodel.h"

#include "app/appcontext.h"
#include "core/errors/errordescription.h"
#include "domain/repositories/personarepository.h"

#include <QPointer>

PersonasModel::PersonasModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_list(new LiveListModel<PersonaEntity>(
          {
              { "personaId", [](const PersonaEntity& p) { return QVariant(p.id()); } },
              { "name", [](const PersonaEntity& p) { return QVariant(p.name()); } },
              { "subtitle",
                  [](const PersonaEntity& p) { return QVariant(subtitleFor(p.description())); } },
              { "isDefault", [](const PersonaEntity& p) { return QVariant(p.isDefault()); } },
          },
          [](const PersonaEntity& p) { return p.id(); }, this))
{
    // Hooked up before watch() so that no early change of state or emptiness is missed.
    followList(m_list);
    connect(m_list, &LiveListModelBase::emptyChanged, this, &PersonasModel::emptyChanged);
    if (context)
        m_list->watch(context->personaRepository().watchAllPersonas());
}

QAbstractItemModel* PersonasModel::personas()
{
    return m_list;
}

void PersonasModel::reload()
{
    m_list->reload();
}

QString PersonasModel::subtitleFor(const QString& description)
{
    // A description of 60 stays whole; one of 61 becomes its first 60 plus the dots, 63 in all.
    constexpr qsizetype shown = 60;
    return description.size() <= shown ? description
                                       : description.left(shown) + QStringLiteral("...");
}

void PersonasModel::setDefault(qint64 id)
{
    if (context())
        run(context()->personaRepository().setDefaultPersona(id),
            QStringLiteral("Failed to set the default persona: "));
}

void PersonasModel::remove(qint64 id)
{
    if (context())
        run(context()->personaRepository().deletePersona(id),
            QStringLiteral("Failed to delete persona: "));
}

QCoro::Task<void> PersonasModel::run(QCoro::Task<void> task, QString failure)
{
    // The model may be destroyed while the task is suspended, so the handler reaches it only
    // through this pointer. Both parameters are taken by value and live in the coroutine frame.
    QPointer<PersonasModel> self(this);
    try {
        co_await std::move(task);
    } catch (...) {
        // The list does not change, so say why.
        if (self)
            self->raiseNotice(failure + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
    }
}
