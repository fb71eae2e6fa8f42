/*
 * Presents the colour state of the shared notifiers to the screen and passes its edits back to
 * them. Nothing is cached: enabled and indexes read the notifiers on each call, and changed is
 * forwarded to make the bindings read again. Without a context the getters give off and zeros, and
 * edits do nothing.
 */
#include "app/settings/syntaxcolorsettingsmodel.h"

#include "app/appcontext.h"
#include "app/settings/syntaxcolornotifier.h"
#include "app/settings/themenotifier.h"
#include "core/errors/errordescription.h"
#include "core/utils/syntaxcategory.h"

SyntaxColorSettingsModel::SyntaxColorSettingsModel(AppContext* context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
    if (!context)
        return;
    connect(&context->syntaxColorNotifier(), &SyntaxColorNotifier::changed, this,
        &SyntaxColorSettingsModel::changed);
    // The indexes depend on the active theme, so switching themes changes them too.
    connect(&context->themeNotifier(), &ThemeNotifier::changed, this,
        &SyntaxColorSettingsModel::changed);
}

bool SyntaxColorSettingsModel::enabled() const
{
    return m_context && m_context->syntaxColorNotifier().state().enabled();
}

QVariantMap SyntaxColorSettingsModel::indexes() const
{
    QVariantMap map;
    const auto mapping = m_context
        ? m_context->syntaxColorNotifier().state().mappingFor(m_context->themeNotifier().state())
        : SyntaxColorState::Mapping {};
    for (SyntaxCategory category : SyntaxCategories::all())
        map.insert(SyntaxCategories::name(category), mapping.value(category, 0));
    return map;
}

void SyntaxColorSettingsModel::toggle()
{
    if (m_context)
        run(m_context->syntaxColorNotifier().toggle());
}

void SyntaxColorSettingsModel::setColorIndex(const QString& category, int index)
{
    const auto parsed = SyntaxCategories::tryParse(category);
    // An unknown category name is ignored without an error.
    if (!m_context || !parsed)
        return;
    run(m_context->syntaxColorNotifier().setColorIndex(
        m_context->themeNotifier().state(), *parsed, index));
}

// Takes over the task so that it lives until the write ends, and turns its exception into
// writeFailed, because toggle and setColorIndex drop the task returned here.
QCoro::Task<void> SyntaxColorSettingsModel::run(QCoro::Task<void> task)
{
    QPointer<SyntaxColorSettingsModel> self(this);
    try {
        co_await std::move(task);
    } catch (...) {
        if (self)
            emit self->writeFailed(QStringLiteral("Could not save the colours: ")
                + ErrorDescription::describe(std::current_exception()));
    }
}
