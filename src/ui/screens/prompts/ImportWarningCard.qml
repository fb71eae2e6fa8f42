import QtQuick
import Loomwell

// One remark of a preset's import, in the colour of its severity: "error", "warning", or
// anything else as information.
Rectangle {
    id: card

    property string severity
    property string message
    readonly property color tint: severity === "error" ? Theme.error : severity === "warning" ? Theme.warning : Theme.secondaryAmber

    implicitHeight: Math.max(icon.height, message.implicitHeight) + 24
    radius: 8
    color: Theme.alpha(tint, 0.1)
    border.width: 1
    border.color: Theme.alpha(tint, 0.3)

    MaterialIcon {
        id: icon
        x: 12
        y: 12
        name: card.severity === "error" ? "error_outline" : card.severity === "warning" ? "warning_amber" : "info_outline"
        size: 20
        color: card.tint
    }

    ThemedText {
        id: message
        objectName: "warningMessage"
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 12
        text: card.message
        font.family: Theme.uiFont
        font.pixelSize: 13
        lineHeight: 1.4
        color: card.tint
        wrapMode: Text.WordWrap
    }
}
