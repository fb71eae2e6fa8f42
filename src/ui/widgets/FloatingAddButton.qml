import QtQuick
import Loomwell

// The round-cornered gold button that floats at a list's bottom right and adds an item. A
// `small` one (48 square, on the surface colour with a gold outline) stands for a second,
// lesser action; several stack in a Column with `floating` off.
Rectangle {
    id: button

    property string label: "Add"
    property string iconName: "add"
    property bool small: false
    // Anchored to its parent's bottom right corner; off inside a positioner.
    property bool floating: true

    signal clicked

    width: small ? 48 : 56
    height: small ? 48 : 56
    radius: small ? 12 : 16
    anchors.right: floating && parent ? parent.right : undefined
    anchors.bottom: floating && parent ? parent.bottom : undefined
    anchors.margins: floating ? 16 : 0
    // The main button is filled by its gold decoration alone.
    color: small ? Theme.surfaceBg : "transparent"
    border.width: small ? 1 : 0
    border.color: Theme.alpha(Theme.primaryGold, 0.5)

    GoldGradient {
        objectName: "floatingButtonGold"
        visible: !button.small
        radius: button.radius
    }

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.clicked()

    MaterialIcon {
        anchors.centerIn: parent
        name: button.iconName
        size: button.small ? 22 : 28
        color: button.small ? Theme.primaryGold : Theme.scaffoldBg
    }

    InkRipple {
        radius: button.radius
        color: button.small ? Theme.primaryGold : Theme.scaffoldBg
        pressed: touch.pressed
        hovered: touch.containsMouse
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }

    LoomwellToolTip {
        visible: touch.containsMouse
        text: button.label
    }
}
