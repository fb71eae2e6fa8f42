import QtQuick
import Loomwell

// Wraps a child so that pressing it shrinks it a little and releasing it over the child taps
// it; a press that is cancelled or released elsewhere springs back without a tap.
Item {
    id: wrapper

    default property alias content: holder.data
    readonly property bool pressed: touch.pressed
    readonly property real contentScale: holder.scale

    signal tapped

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    Accessible.role: Accessible.Button
    Accessible.focusable: true
    Accessible.onPressAction: wrapper.tapped()

    Item {
        id: holder
        anchors.fill: parent
        scale: touch.pressed && touch.containsMouse ? 0.97 : 1.0
        Behavior on scale {
            NumberAnimation {
                duration: 150
                easing.type: Easing.InOutQuad
            }
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        onClicked: wrapper.tapped()
    }
}
