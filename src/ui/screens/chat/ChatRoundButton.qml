import QtQuick
import QtQuick.Controls
import Loomwell

// A 42 by 42 rounded button of the input bar whose colours follow its state.
Rectangle {
    id: button

    property string iconName
    property string toolTip
    property bool actionEnabled: true
    property color fill
    property color outline
    property color iconColor
    property bool spinning: false

    signal activated

    implicitWidth: 42
    implicitHeight: 42
    radius: 12
    color: fill
    border.width: 1
    border.color: outline
    Accessible.role: Accessible.Button
    Accessible.name: toolTip
    Accessible.onPressAction: if (actionEnabled) activated()

    Behavior on color {
        ColorAnimation {
            duration: 150
        }
    }
    Behavior on border.color {
        ColorAnimation {
            duration: 150
        }
    }

    MaterialIcon {
        anchors.centerIn: parent
        visible: !button.spinning
        name: button.iconName
        size: 20
        color: button.iconColor
    }

    ProgressRing {
        anchors.centerIn: parent
        visible: button.spinning
        width: 18
        height: 18
        strokeWidth: 2
        color: Theme.primaryGold
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: button.actionEnabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            if (button.actionEnabled)
                button.activated()
        }
    }

    LoomwellToolTip {
        visible: touch.containsMouse && button.toolTip.length > 0
        text: button.toolTip
    }
}
