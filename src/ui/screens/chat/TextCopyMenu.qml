import QtQuick
import Loomwell

// The context menu of message text: copy what is selected, or select the whole block.
LoomwellMenu {
    id: menu

    // The TextEdit the menu acts on.
    property Item target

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
}
