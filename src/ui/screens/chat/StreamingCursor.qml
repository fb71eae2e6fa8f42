import QtQuick
import Qt5Compat.GraphicalEffects
import Loomwell

// The active theme's cursor after a reply that is still streaming in, pulsing 530 ms each way
// for as long as it is shown. A theme switch swaps the shape at once.
Item {
    id: root

    // The pulse, 0 → 1 → 0.
    property real pulse: 0
    readonly property string shape: Theme.streamingCursor

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    SequentialAnimation on pulse {
        loops: Animation.Infinite
        running: root.visible

        NumberAnimation {
            from: 0
            to: 1
            duration: 530
        }
        NumberAnimation {
            from: 1
            to: 0
            duration: 530
        }
    }

    Loader {
        id: loader
        anchors.centerIn: parent
        sourceComponent: {
            switch (root.shape) {
            case "blockCyan":
                return blockCyan
            case "pulsePink":
                return pulsePink
            case "flameFlicker":
                return flameFlicker
            case "orbPulse":
                return orbPulse
            default:
                return bar
            }
        }
    }

    Component {
        id: bar

        Rectangle {
            objectName: "bar"
            implicitWidth: 2
            implicitHeight: 18
            radius: 1
            color: Theme.primaryGold
            opacity: root.pulse
        }
    }

    Component {
        id: blockCyan

        Rectangle {
            objectName: "blockCyan"
            implicitWidth: 8
            implicitHeight: 18
            color: "#00F0FF"
            opacity: root.pulse
        }
    }

    Component {
        id: pulsePink

        Item {
            objectName: "pulsePink"
            implicitWidth: 2
            implicitHeight: 18

            readonly property real spread: 1 + 2 * root.pulse
            readonly property real blur: 6 + 4 * root.pulse

            RectangularGlow {
                x: -parent.spread
                y: -parent.spread
                width: parent.width + 2 * parent.spread
                height: parent.height + 2 * parent.spread
                glowRadius: parent.blur / 2
                spread: 0
                cornerRadius: 1 + parent.spread + glowRadius
                color: Qt.rgba(0xF4 / 255, 0xA7 / 255, 0xBB / 255, 0.5 * root.pulse)
            }
            Rectangle {
                anchors.fill: parent
                radius: 1
                color: "#F4A7BB"
            }
        }
    }

    Component {
        id: flameFlicker

        MaterialIcon {
            objectName: "flameFlicker"
            readonly property real t: 2 * Math.PI * root.pulse

            name: "local_fire_department"
            size: 16
            color: "#E8A849"
            opacity: Math.min(1.0, Math.max(0.6,
                0.8 + 0.15 * Math.sin(2.3 * t) + 0.05 * Math.sin(4.7 * t)))
            scale: 1 + 0.06 * Math.sin(1.7 * t) + 0.04 * Math.sin(3.1 * t)
        }
    }

    Component {
        id: orbPulse

        Item {
            objectName: "orbPulse"
            implicitWidth: 8
            implicitHeight: 8

            readonly property color orbColor: Qt.rgba(
                (0x9B + (0x4D - 0x9B) * root.pulse) / 255,
                (0x6D + (0xFF - 0x6D) * root.pulse) / 255,
                (0xFF + (0xD2 - 0xFF) * root.pulse) / 255, 1)

            RectangularGlow {
                x: -1
                y: -1
                width: parent.width + 2
                height: parent.height + 2
                glowRadius: 3
                spread: 0
                cornerRadius: 5 + glowRadius
                color: Qt.rgba(parent.orbColor.r, parent.orbColor.g, parent.orbColor.b, 0.4)
            }
            Rectangle {
                anchors.fill: parent
                radius: 4
                color: parent.orbColor
            }
        }
    }
}
