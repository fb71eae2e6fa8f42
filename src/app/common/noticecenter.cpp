/*
 * Turns each notice call into one raised signal carrying icon, title, text, tone and duration, and
 * keeps the bottom inset. Nothing is queued or stored here: what becomes of a notice is up to
 * whoever is connected.
 */
#include "app/common/noticecenter.h"

void NoticeCenter::setBottomInset(qreal inset)
{
    // Against 0 this matches exactly 0, so leaving or reaching zero is still announced.
    if (qFuzzyCompare(m_bottomInset, inset))
        return;
    m_bottomInset = inset;
    emit bottomInsetChanged();
}

void NoticeCenter::show(const QString& text, int durationMs)
{
    // A duration of 0 or less falls back to the default.
    emit raised({}, {}, text, int(Tone::Plain), durationMs > 0 ? durationMs : noticeMs);
}

void NoticeCenter::showFailure(const QString& text, int durationMs)
{
    emit raised({}, {}, text, int(Tone::Failure), durationMs > 0 ? durationMs : noticeMs);
}

void NoticeCenter::showInTone(const QString& text, int tone, int durationMs)
{
    // QML passes a plain int, so a number outside the enum, such as 7, becomes Plain.
    if (tone < int(Tone::Plain) || tone > int(Tone::Failure))
        tone = int(Tone::Plain);
    emit raised({}, {}, text, tone, durationMs > 0 ? durationMs : noticeMs);
}

void NoticeCenter::showSuccess(const QString& text, int durationMs)
{
    emit raised({}, {}, text, int(Tone::Success), durationMs > 0 ? durationMs : noticeMs);
}

void NoticeCenter::showWarning(const QString& text, int durationMs)
{
    emit raised({}, {}, text, int(Tone::Warning), durationMs > 0 ? durationMs : noticeMs);
}

void NoticeCenter::showError(
    const QString& icon, const QString& title, const QString& message, int durationMs)
{
    emit raised(icon, title, message, int(Tone::Failure), durationMs > 0 ? durationMs : errorMs);
}
