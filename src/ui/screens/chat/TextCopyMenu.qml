import QtQuick
import Loomwell

// The context menu of message text: copy what is selected, select the whole block, or copy
// the whole message.
LoomwellMenu {
    id: menu

    // The TextEdit the menu acts on.
    property Item target
    // The whole message's text.
    property string messageText

    LoomwellMenuItem {
        text: "Copy"
        iconName: "content_copy"
        enabled: menu.target !== null && menu.target.selectedText.length > 0
        onTriggered: menu.target.copy()
    }
    LoomwellMenuItem {
        text: "Select All"
        iconName: "select_all"
        enabled: menu.target !== null
        onTriggered: menu.target.selectAll()
    }
    LoomwellMenuItem {
        objectName: "copyMessageItem"
        text: "Copy Message"
        iconName: "content_copy"
        visible: menu.messageText.length > 0
        height: visible ? implicitHeight : 0
        onTriggered: ChatText.copyToClipboard(menu.messageText)
    }
}
