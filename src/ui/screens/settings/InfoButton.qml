import QtQuick
import QtQuick.Controls
import Loomwell

// An info icon whose help text shows in a tooltip above it when tapped (and while hovered).
Item {
    id: info

    property string help
    property real iconSize: 16

    implicitWidth: 32
    implicitHeight: 32
    Accessible.role: Accessible.Button
    Accessible.name: "More information"
    Accessible.description: help
    Accessible.onPressAction: tip.visible = !tip.visible

    MaterialIcon {
        anchors.centerIn: parent
        name: "info_outline"
        size: info.iconSize
        color: Theme.textTertiary
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        onClicked: tip.visible = !tip.visible
    }

    LoomwellToolTip {
        id: tip
        objectName: "infoTip"
        text: info.help
        delay: 0
        y: -height - 4
        width: Math.min(320, implicitWidth)
        visible: touch.containsMouse
    }
}
