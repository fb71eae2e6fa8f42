import QtQuick
import Loomwell

// The round-cornered gold button that floats at a list's bottom right and adds an item.
Rectangle {
    id: button

    property string label: "Add"

    signal clicked

    width: 56
    height: 56
    radius: 16
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.margins: 16
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop {
            position: 0
            color: Theme.accentGradientStart
        }
        GradientStop {
            position: 1
            color: Theme.accentGradientEnd
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.clicked()

    MaterialIcon {
        anchors.centerIn: parent
        name: "add"
        size: 28
        color: Theme.scaffoldBg
    }

    InkRipple {
        radius: 16
        color: Theme.scaffoldBg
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
