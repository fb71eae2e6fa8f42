#pragma once

#include <QString>

#include <functional>

// Raised by the chat list's selection state whenever it enters selection mode; never lowered.
// Until it is up, nobody has ever selected chats in this run and pushes need no checking.
namespace ChatSelectionFlag {
void raise();
bool isRaised();
} // namespace ChatSelectionFlag

// Ends the chat list's selection mode when the user leaves for an unrelated screen. Opening a
// chat, the folder or tag managers, or going home keeps the selection; dialogs and sheets have
// no route name and never end it.
class ChatSelectionClearingObserver {
public:
    struct Selection {
        std::function<bool()> isSelecting;
        std::function<void()> exitSelection;
    };

    explicit ChatSelectionClearingObserver(Selection selection);

    // A route was pushed; `routeName` is empty for unnamed routes.
    void didPush(const QString& routeName) const;
    // The home screen moved from the chat list to another tab.
    void didLeaveChatList() const;

private:
    Selection m_selection;
};
