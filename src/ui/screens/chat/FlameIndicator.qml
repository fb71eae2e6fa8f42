import QtQuick
import Qt5Compat.GraphicalEffects
import Loomwell

// A glowing flame that flickers.
Item {
    id: flame

    property bool running: false
    property real phase: 0

    readonly property color flameColor: "#E8A849"
    readonly property real t: 2 * Math.PI * phase

    objectName: "flame"
    width: 22
    height: 22

    NumberAnimation on phase {
        from: 0
        to: 1
        duration: 2000
        loops: Animation.Infinite
        running: flame.running
    }

    Item {
        anchors.fill: parent
        opacity: Math.max(0.6, Math.min(1.0, 0.8 + 0.15 * Math.sin(2.3 * flame.t) + 0.05 * Math.sin(4.7 * flame.t)))
        scale: 1 + 0.06 * Math.sin(1.7 * flame.t) + 0.04 * Math.sin(3.1 * flame.t)

        Glow {
            anchors.fill: icon
            source: icon
            radius: 10
            spread: 0.2
            color: Qt.rgba(flame.flameColor.r, flame.flameColor.g, flame.flameColor.b, 0.45)
        }

        MaterialIcon {
            id: icon
            name: "local_fire_department"
            size: 22
            color: flame.flameColor
        }
    }
}
