import QtQuick
import Loomwell

// A remark about the prompt being written, tinted by how much it matters: "veryLarge" in the
// error colour, "large" in the warning colour, "macros" in the info colour.
Rectangle {
    id: banner

    property string kind
    property string text
    readonly property color tint: kind === "veryLarge" ? Theme.error : kind === "large" ? Theme.warning : Theme.secondaryAmber

    implicitHeight: Math.max(icon.height, message.implicitHeight) + 24
    radius: 8
    color: Theme.alpha(tint, 0.1)
    border.width: 1
    border.color: Theme.alpha(tint, 0.3)

    MaterialIcon {
        id: icon
        x: 12
        y: 12
        name: banner.kind === "macros" ? "info_outline" : "warning_amber"
        size: 20
        color: banner.tint
    }

    ThemedText {
        id: message
        objectName: "warningText"
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 12
        text: banner.text
        font.family: Theme.uiFont
        font.pixelSize: 13
        lineHeight: 1.4
        color: banner.tint
        wrapMode: Text.WordWrap
    }
}
