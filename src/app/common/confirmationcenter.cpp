#include "app/common/confirmationcenter.h"

#include <utility>

ConfirmationCenter::~ConfirmationCenter()
{
    // Nobody can answer any more: the open question gets its no.
    if (Answer open = std::exchange(m_open, nullptr))
        open(false);
}

void ConfirmationCenter::ask(
    const QString& title, const QString& message, const QString& action, Answer answer)
{
    if (m_open)
        this->answer(m_openId, false);
    m_openId = m_nextId++;
    m_open = std::move(answer);
    emit requested(m_openId, title, message, action);
}

void ConfirmationCenter::answer(int id, bool confirmed)
{
    if (id != m_openId || !m_open)
        return;
    // Taken out first: the answer may ask again.
    Answer open = std::exchange(m_open, nullptr);
    open(confirmed);
}

void ConfirmationCenter::dismiss()
{
    if (!m_open)
        return;
    const int id = m_openId;
    answer(id, false);
    emit dismissed(id);
}
