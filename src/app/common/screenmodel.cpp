/*
 * Keeps one status for a screen, together with its classified error and raw text, and signals a
 * change of the three as a unit. The ready, loading and failed setters all end in setStatus, and
 * followList calls them from a list's signals. Raised errors and notices are only emitted, so they
 * leave the status as it was.
 */
#include "screenmodel.h"

#include "app/appcontext.h"
#include "app/common/livelistmodelbase.h"
#include "core/utils/classifyerror.h"
#include "core/utils/errorinfomap.h"

ScreenModel::ScreenModel(AppContext* context, QObject* parent)
    : QObject(parent)
    , m_context(context)
{
}

void ScreenModel::setReady()
{
    setStatus(Status::Ready, {}, {});
}

void ScreenModel::setLoading()
{
    setStatus(Status::Loading, {}, {});
}

void ScreenModel::setFailed(const std::exception_ptr& error, const QString& errorText)
{
    // The text-only overload passes a null pointer, so there the text itself is classified.
    const ErrorInfo info = error ? classifyError(error) : classifyError(errorText);
    setStatus(Status::Error, errorInfoToMap(info), errorText);
}

void ScreenModel::setFailed(const QString& errorText)
{
    setFailed(nullptr, errorText);
}

void ScreenModel::setFailed(const ErrorInfo& info, const QString& errorText)
{
    setStatus(Status::Error, errorInfoToMap(info), errorText);
}

void ScreenModel::raiseError(const ErrorInfo& info)
{
    emit errorRaised(errorInfoToMap(info));
}

void ScreenModel::raiseError(const std::exception_ptr& error)
{
    raiseError(classifyError(error));
}

void ScreenModel::raiseNotice(const QString& text, NoticeCenter::Tone tone)
{
    emit notice(text, int(tone));
}

void ScreenModel::setStatus(Status status, QVariantMap error, QString errorText)
{
    // All three are compared: a second failure with another text still signals, an identical one
    // does not.
    if (m_status == status && m_error == error && m_errorText == errorText)
        return;
    m_status = status;
    m_error = std::move(error);
    m_errorText = std::move(errorText);
    emit statusChanged();
}

AppContext* ScreenModel::context() const
{
    return m_context;
}

void ScreenModel::followList(LiveListModelBase* list)
{
    // The error is tested first, so a list that reports both an error and loading shows as failed.
    const auto follow = [this, list] {
        if (!list->error().isEmpty())
            setFailed(list->errorException(), list->error());
        else if (list->loading())
            setLoading();
        else
            setReady();
    };
    connect(list, &LiveListModelBase::loadingChanged, this, follow);
    connect(list, &LiveListModelBase::errorChanged, this, follow);
}
