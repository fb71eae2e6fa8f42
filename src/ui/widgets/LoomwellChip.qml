import QtQuick
import Loomwell

// A small rounded label, such as a tag; `selected` tints it with the accent, and it reports
// taps when tappable.
Rectangle {
    id: chip

    property string text
    property string iconName
    property bool selected: false
    property bool tappable: false

    signal tapped

    implicitWidth: row.implicitWidth + 20
    implicitHeight: 32
    radius: 8
    color: selected ? Qt.rgba(Theme.primaryGold.r, Theme.primaryGold.g, Theme.primaryGold.b, 0.15) : Theme.cardBg
    border.width: 1
    border.color: selected ? Theme.primaryGold : Theme.border
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: text
    Accessible.onPressAction: if (tappable) chip.tapped()

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: chip.iconName
            size: 16
            color: chip.selected ? Theme.primaryGold : Theme.textSecondary
            visible: chip.iconName !== ""
        }

        ThemedText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textStyle: "labelSmall"
            color: chip.selected ? Theme.primaryGold : Theme.textTertiary
        }
    }

    InkRipple {
        radius: chip.radius
        color: Theme.primaryGold
        pressed: touch.pressed
        hovered: touch.containsMouse
        visible: chip.tappable
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        enabled: chip.tappable
        hoverEnabled: enabled
        onClicked: chip.tapped()
    }
}
