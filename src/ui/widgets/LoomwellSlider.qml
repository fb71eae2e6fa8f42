import QtQuick
import QtQuick.Controls
import Loomwell

// The app's slider: an accent track up to the handle, the border colour after it, and a faint
// accent halo around the handle while it is held.
Slider {
    id: control

    implicitHeight: 40

    background: Item {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 200
        implicitHeight: 4
        width: control.availableWidth
        height: 4
        opacity: control.enabled ? 1 : 0.38

        Rectangle {
            anchors.fill: parent
            radius: 2
            color: Theme.border
        }

        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: Theme.primaryGold
        }
    }

    handle: Item {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        implicitWidth: 20
        implicitHeight: 20

        Rectangle {
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            color: Qt.rgba(Theme.primaryGold.r, Theme.primaryGold.g, Theme.primaryGold.b, 0.15)
            visible: control.pressed || control.hovered
        }

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: control.enabled ? Theme.primaryGold : Theme.textTertiary
        }
    }
}
