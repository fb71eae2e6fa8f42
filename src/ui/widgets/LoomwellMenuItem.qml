import QtQuick
import QtQuick.Controls
import Loomwell

// One entry of a LoomwellMenu: an optional icon and a label; `destructive` colours both with
// the error colour, `selected` (the current choice of a menu of options) with the accent.
MenuItem {
    id: item

    property string iconName
    property bool destructive: false
    property bool selected: false
    // Leaves the icon's room empty when there is no icon, so that the labels of a menu whose
    // items come and go with a tick line up.
    property bool keepIconSpace: false
    readonly property color tint: !enabled ? Theme.textTertiary : destructive ? Theme.error : selected ? Theme.primaryGold : Theme.textPrimary

    implicitHeight: 44
    leftPadding: 12
    rightPadding: 12
    font: Theme.bodyMedium

    contentItem: Row {
        spacing: 12
        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.iconName
            size: 20
            color: item.destructive && item.enabled ? Theme.error : !item.enabled ? Theme.textTertiary : item.selected ? Theme.primaryGold : Theme.textSecondary
            visible: item.iconName !== "" || item.keepIconSpace
        }
        ThemedText {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            font.family: item.font.family
            font.pixelSize: item.font.pixelSize
            font.weight: item.selected ? Font.DemiBold : item.font.weight
            color: item.tint
        }
    }

    background: Rectangle {
        radius: 8
        color: item.highlighted || item.hovered ? Qt.rgba(Theme.primaryGold.r, Theme.primaryGold.g, Theme.primaryGold.b, 0.12) : "transparent"
    }
}
