/*
 * Feeds the prompt list from a repository watch and runs the list's actions. On construction it
 * first has the built-in prompts created, then attaches the watch, whether or not that creation
 * worked. Setting the default and deleting share one coroutine that awaits the repository's task
 * and turns its outcome into a notice. Neither touches the rows itself; the list changes only
 * through what the watch delivers. Static helpers derive deletability, route and preview from a
 * prompt's type or text.
 */
#include "app/prompts/systempromptsmodel.h"

#include "app/appcontext.h"
#include "core/errors/errordescription.h"
#include "core/utils/logger.h"
#include "domain/repositories/systempromptrepository.h"

#include <QPointer>

namespace {

const Logger logger("SystemPromptsModel");

} // namespace

// The roles are computed from the entity when read, and the id function gives the list a row's
// identity. The list is a child of this model and is destroyed with it.
SystemPromptsModel::SystemPromptsModel(AppContext* context, QObject* parent)
    : ScreenModel(context, parent)
    , m_list(new LiveListModel<SystemPromptEntity>(
          {
              { "promptId", [](const SystemPromptEntity& p) { return QVariant(p.id()); } },
              { "name", [](const SystemPromptEntity& p) { return QVariant(p.name()); } },
              { "type",
                  [](const SystemPromptEntity& p) {
                      return QVariant(systemPromptTypeName(p.type()));
                  } },
              { "isDefault", [](const SystemPromptEntity& p) { return QVariant(p.isDefault()); } },
              { "preview",
                  [](const SystemPromptEntity& p) {
                      return QVariant(previewOf(p.preHistoryContent()));
                  } },
              { "deletable",
                  [](const SystemPromptEntity& p) { return QVariant(isDeletable(p.type())); } },
              { "editRoute",
                  [](const SystemPromptEntity& p) { return QVariant(editRouteFor(p.type())); } },
          },
          [](const SystemPromptEntity& p) { return p.id(); }, this))
{
    followList(m_list);
    connect(m_list, &LiveListModelBase::emptyChanged, this, &SystemPromptsModel::emptyChanged);
    // Without a context there is no repository, so the list stays unwatched.
    if (context)
        start();
}

QCoro::Task<void> SystemPromptsModel::start()
{
    QPointer<SystemPromptsModel> self(this);
    SystemPromptRepository& repository = context()->systemPromptRepository();
    try {
        co_await repository.ensurePrebakedPromptsExistOnce();
    } catch (...) {
        // The list still shows what is stored; the next opening tries again.
        logger.error(QStringLiteral("Could not create the built-in prompts"),
            ErrorDescription::describe(std::current_exception()));
    }
    // Reached after a failure too. The model may have gone during the wait, and `m_list` with it.
    if (self)
        m_list->watch(repository.watchAllSystemPrompts());
}

QAbstractItemModel* SystemPromptsModel::prompts()
{
    return m_list;
}

void SystemPromptsModel::reload()
{
    m_list->reload();
}

bool SystemPromptsModel::isDeletable(SystemPromptType type)
{
    return type == SystemPromptType::custom || type == SystemPromptType::imported;
}

QString SystemPromptsModel::editRouteFor(SystemPromptType type)
{
    // There is no default case, so a compiler that checks enum switches can point here when a type
    // is added.
    switch (type) {
    case SystemPromptType::harborLamp:
        return QStringLiteral("harborLampEdit");
    case SystemPromptType::paprika:
        return QStringLiteral("paprikaEdit");
    case SystemPromptType::custom:
    case SystemPromptType::imported:
        break;
    }
    // Prompts the user wrote or imported share the general editor.
    return QStringLiteral("systemPromptEdit");
}

QString SystemPromptsModel::previewOf(const QString& preHistory)
{
    // Two lines of a card never hold more; a long prompt is not laid out whole for them.
    constexpr qsizetype shown = 400;
    // Counts UTF-16 units: a text of 1000 is cut to its first 400, one of 90 comes back whole.
    return preHistory.left(shown);
}

void SystemPromptsModel::setDefault(qint64 id)
{
    if (context())
        run(context()->systemPromptRepository().setDefaultSystemPrompt(id),
            QStringLiteral("Default system prompt updated"),
            QStringLiteral("Failed to set the default prompt: "));
}

void SystemPromptsModel::remove(qint64 id)
{
    if (context())
        run(context()->systemPromptRepository().deleteSystemPrompt(id),
            QStringLiteral("System prompt deleted"), QStringLiteral("Failed to delete prompt: "));
}

// The task and both strings are taken by value, because they must live in the coroutine's frame:
// the caller's temporaries are gone once it suspends. `failure` is a prefix that the error's
// description is appended to.
QCoro::Task<void> SystemPromptsModel::run(QCoro::Task<void> task, QString success, QString failure)
{
    QPointer<SystemPromptsModel> self(this);
    try {
        co_await std::move(task);
        // The repository's work goes on if the screen closes; only the notice is dropped.
        if (self)
            self->raiseNotice(success, NoticeCenter::Tone::Success);
    } catch (...) {
        if (self)
            self->raiseNotice(failure + ErrorDescription::describe(std::current_exception()),
                NoticeCenter::Tone::Failure);
    }
}
