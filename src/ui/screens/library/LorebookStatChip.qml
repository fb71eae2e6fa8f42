import QtQuick
import Loomwell

// A small figure of a lorebook, such as its entry count, in a thin rounded box; `iconName`
// puts an icon before it.
Rectangle {
    id: chip

    property string text
    property string iconName
    property color tint: Theme.textSecondary
    property int fontSize: 10

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 6
    radius: 8
    color: "transparent"
    border.width: 0.5
    border.color: Theme.border

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.iconName !== ""
            name: chip.iconName
            size: chip.fontSize + 2
            color: chip.tint
        }
        ThemedText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            font.family: Theme.uiFont
            font.pixelSize: chip.fontSize
            color: chip.tint
        }
    }
}
