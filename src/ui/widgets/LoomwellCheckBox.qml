import QtQuick
import QtQuick.Controls
import Loomwell

// A check box in the theme's colours: an outlined square that fills with the primary colour and
// shows a tick when checked.
CheckBox {
    id: box

    padding: 8
    indicator: Rectangle {
        x: box.leftPadding
        y: box.topPadding + (box.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: 4
        color: box.checked ? Theme.primaryGold : "transparent"
        border.width: box.checked ? 0 : 2
        border.color: box.hovered ? Theme.textSecondary : Theme.textTertiary

        MaterialIcon {
            anchors.centerIn: parent
            visible: box.checked
            name: "check"
            size: 16
            color: Theme.scaffoldBg
        }
    }
    contentItem: Item {}
}
