import QtQuick
import QtQuick.Controls
import Loomwell

// A pop-up menu on the sheet colour with rounded corners; fill it with LoomwellMenuItems.
Menu {
    id: menu

    padding: 4
    font: Theme.bodyMedium

    background: Rectangle {
        implicitWidth: 200
        radius: 12
        color: Theme.surfaceBg
        border.width: 1
        border.color: Theme.border
    }
}
