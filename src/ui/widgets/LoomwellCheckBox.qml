import QtQuick
import QtQuick.Controls
import Loomwell

// A check box in the theme's colours: an outlined square that fills with the primary colour and
// shows a tick when checked, or a dash when partly checked.
CheckBox {
    id: box

    padding: 8
    // The box is all there is: no label beside it.
    implicitWidth: implicitIndicatorWidth + leftPadding + rightPadding
    implicitHeight: implicitIndicatorHeight + topPadding + bottomPadding
    indicator: Rectangle {
        x: box.leftPadding
        y: box.topPadding + (box.availableHeight - height) / 2
        implicitWidth: 20
        implicitHeight: 20
        radius: 4
        color: box.checkState !== Qt.Unchecked ? Theme.primaryGold : "transparent"
        border.width: box.checkState !== Qt.Unchecked ? 0 : 2
        border.color: box.hovered ? Theme.textSecondary : Theme.textTertiary

        MaterialIcon {
            anchors.centerIn: parent
            visible: box.checkState !== Qt.Unchecked
            name: box.checkState === Qt.PartiallyChecked ? "remove" : "check"
            size: 16
            color: Theme.scaffoldBg
        }
    }
    contentItem: Item {}
}
