/*
 * Stores flag and reason before emitting, so slots see both.
 */
#include "canceltoken.h"

void CancelToken::cancel(const QString& reason)
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_reason = reason;
    emit cancelled();
}
