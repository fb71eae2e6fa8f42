/*
 * Decides from pushed route names and tab changes whether to end the chat selection, through two
 * callbacks. A process-wide flag lets pushes return early until selection mode is first entered.
 */
#include "app/chats/chatselectionclearingobserver.h"

#include <QStringList>

#include <atomic>

namespace ChatSelectionFlag {

namespace {
std::atomic_bool g_raised = false;
}

void raise()
{
    g_raised = true;
}

bool isRaised()
{
    return g_raised;
}

} // namespace ChatSelectionFlag

ChatSelectionClearingObserver::ChatSelectionClearingObserver(Selection selection)
    : m_selection(std::move(selection))
{
}

void ChatSelectionClearingObserver::didPush(const QString& routeName) const
{
    static const QStringList keepSelection { QStringLiteral("home"), QStringLiteral("chat"),
        QStringLiteral("folderManage"), QStringLiteral("tagManage") };
    if (!ChatSelectionFlag::isRaised() || routeName.isEmpty() || keepSelection.contains(routeName))
        return;
    didLeaveChatList();
}

void ChatSelectionClearingObserver::didLeaveChatList() const
{
    // Calling an empty std::function throws, so both are tested before use.
    if (m_selection.isSelecting && m_selection.isSelecting() && m_selection.exitSelection)
        m_selection.exitSelection();
}
