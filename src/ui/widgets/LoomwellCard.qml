import QtQuick
import Loomwell

// The card surface: its content on `cardBg` with a thin border and rounded corners. When
// tappable or long-pressable it answers touches with an ink ripple.
Rectangle {
    id: card

    default property alias content: holder.data
    property real padding: 16
    property bool tappable: false
    property bool longPressable: false

    signal tapped
    signal longPressed

    implicitWidth: holder.childrenRect.width + 2 * padding
    implicitHeight: holder.childrenRect.height + 2 * padding
    radius: 12
    color: Theme.cardBg
    border.width: 0.5
    border.color: Theme.border
    Accessible.role: tappable ? Accessible.Button : Accessible.Pane
    Accessible.onPressAction: if (tappable) card.tapped()

    InkRipple {
        radius: card.radius
        color: Theme.primaryGold
        pressed: touch.pressed
        hovered: touch.containsMouse
        pressX: touch.mouseX
        pressY: touch.mouseY
        visible: touch.enabled
    }

    // Below the content, so buttons inside the card take their own presses.
    MouseArea {
        id: touch
        anchors.fill: parent
        enabled: card.tappable || card.longPressable
        hoverEnabled: enabled
        pressAndHoldInterval: 500
        onClicked: if (card.tappable) card.tapped()
        onPressAndHold: mouse => {
            if (card.longPressable)
                card.longPressed()
            else
                mouse.accepted = false
        }
    }

    Item {
        id: holder
        anchors.fill: parent
        anchors.margins: card.padding
    }
}
