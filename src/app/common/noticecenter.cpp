#include "app/common/noticecenter.h"

void NoticeCenter::setBottomInset(qreal inset)
{
    if (qFuzzyCompare(m_bottomInset, inset))
        return;
    m_bottomInset = inset;
    emit bottomInsetChanged();
}

void NoticeCenter::show(const QString& text, int durationMs)
{
    emit raised({}, {}, text, false, durationMs > 0 ? durationMs : noticeMs);
}

void NoticeCenter::showFailure(const QString& text, int durationMs)
{
    emit raised({}, {}, text, true, durationMs > 0 ? durationMs : noticeMs);
}

void NoticeCenter::showError(
    const QString& icon, const QString& title, const QString& message, int durationMs)
{
    emit raised(icon, title, message, true, durationMs > 0 ? durationMs : errorMs);
}
