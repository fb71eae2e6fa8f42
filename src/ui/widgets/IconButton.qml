import QtQuick
import QtQuick.Controls
import Loomwell

// A round button showing one icon, such as an app bar action or the eye of a secret field; its
// accessible name and tooltip are `label`.
ToolButton {
    id: button

    property string iconName
    property string label
    property real iconSize: 22
    property color iconColor: Theme.textPrimary

    implicitWidth: 48
    implicitHeight: 48
    Accessible.name: label

    contentItem: MaterialIcon {
        name: button.iconName
        size: button.iconSize
        color: button.iconColor
        opacity: button.enabled ? 1 : 0.38
    }
    background: Rectangle {
        radius: width / 2
        color: Theme.textPrimary
        opacity: button.pressed ? 0.12 : button.hovered ? 0.06 : 0
    }

    LoomwellToolTip {
        visible: button.hovered && button.label.length > 0
        text: button.label
    }
}
