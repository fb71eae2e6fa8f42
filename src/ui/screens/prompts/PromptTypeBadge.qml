import QtQuick
import Loomwell

// The small tinted square that tells a prompt's kind at a glance: a lamp for Harbor-Lamp, a
// plate for Paprika, a pen for the user's own and a download for an imported one.
Rectangle {
    id: badge

    // "harborLamp", "paprika", "custom" or "imported".
    property string type: "custom"
    readonly property color tint: type === "harborLamp" ? Theme.primaryGold : type === "paprika" ? Theme.accentCopper : type === "imported" ? Theme.success : Theme.secondaryAmber

    implicitWidth: 40
    implicitHeight: 40
    radius: 10
    color: Theme.alpha(tint, 0.12)
    border.width: 1
    border.color: Theme.alpha(tint, 0.3)

    MaterialIcon {
        objectName: "typeIcon"
        anchors.centerIn: parent
        name: badge.type === "harborLamp" ? "nightlight" : badge.type === "paprika" ? "restaurant" : badge.type === "imported" ? "download" : "edit_note"
        size: 22
        color: badge.tint
    }
}
