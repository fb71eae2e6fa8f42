/*
 * Announces count, emptiness, loading and error changes to bound views, staying silent when the
 * visible value is unchanged.
 */
#include "app/common/livelistmodelbase.h"

LiveListModelBase::Change::Change(LiveListModelBase& model)
    : m_model(model)
    , m_count(model.rowCount())
    , m_empty(model.empty())
{
}

LiveListModelBase::Change::~Change()
{
    if (m_model.rowCount() != m_count)
        emit m_model.countChanged();
    if (m_model.empty() != m_empty)
        emit m_model.emptyChanged();
}

void LiveListModelBase::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    // Must be created before the flag flips, as empty() depends on it; its destructor emits
    // emptyChanged after loadingChanged.
    const Change change(*this);
    m_loading = loading;
    emit loadingChanged();
}

void LiveListModelBase::setError(std::exception_ptr error, const QString& text)
{
    m_error = std::move(error);
    if (m_errorText == text)
        return;
    m_errorText = text;
    emit errorChanged();
}
