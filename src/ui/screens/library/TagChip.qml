import QtQuick
import Loomwell

// A character's tag: the text in a thin rounded outline of the same colour.
Rectangle {
    id: chip

    property string text
    property color tint: Theme.primaryGold
    property int textSize: 11

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 4
    radius: 8
    color: "transparent"
    border.width: 0.5
    border.color: Theme.alpha(tint, 0.4)

    ThemedText {
        id: label
        anchors.centerIn: parent
        text: chip.text
        font.family: Theme.uiFont
        font.pixelSize: chip.textSize
        font.weight: Font.Medium
        color: chip.tint
    }
}
