import QtQuick
import Qt5Compat.GraphicalEffects

// The touch feedback of tappable surfaces: a wash while hovered or pressed and a circle that
// spreads from the press point, kept inside the surface's rounded corners.
Item {
    id: ink

    property bool pressed: false
    property bool hovered: false
    property real pressX: width / 2
    property real pressY: height / 2
    property real radius: 12
    property color color: "white"

    anchors.fill: parent

    onPressedChanged: {
        if (pressed) {
            wave.x = pressX
            wave.y = pressY
            spread.restart()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: ink.radius
        color: ink.color
        opacity: ink.pressed ? 0.10 : ink.hovered ? 0.06 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: 150
            }
        }
    }

    Item {
        id: waveLayer
        anchors.fill: parent
        visible: spread.running || ink.pressed
        layer.enabled: visible
        layer.effect: OpacityMask {
            maskSource: waveMask
        }

        Rectangle {
            id: wave
            property real size: 0
            width: size
            height: size
            radius: size / 2
            transform: Translate {
                x: -wave.size / 2
                y: -wave.size / 2
            }
            color: ink.color
            opacity: 0.12
        }
    }

    Rectangle {
        id: waveMask
        anchors.fill: parent
        radius: ink.radius
        visible: false
    }

    ParallelAnimation {
        id: spread
        NumberAnimation {
            target: wave
            property: "size"
            from: 0
            to: 2.2 * Math.max(ink.width, ink.height)
            duration: 300
            easing.type: Easing.OutCubic
        }
        NumberAnimation {
            target: wave
            property: "opacity"
            from: 0.14
            to: 0.06
            duration: 300
        }
    }
}
