import QtQuick
import Loomwell

// Three petals that lift, sway and glow one after another.
Row {
    id: petals

    property bool running: false
    readonly property var colors: ["#F4A7BB", "#E8899E", "#F0B8C8"]

    objectName: "sakuraPetals"
    spacing: 8
    height: 16

    Repeater {
        model: 3

        Item {
            id: slot

            required property int index

            width: 10
            height: petals.height

            StaggeredPulse {
                id: pulse
                delay: slot.index * 220
                fadeDuration: 500
                swingDuration: 1200
                easeSwing: true
                running: petals.running
            }

            RoundedBox {
                width: 10
                height: 14
                y: slot.height - height - 2 * pulse.lift
                topLeftRadius: 8
                topRightRadius: 2
                bottomLeftRadius: 2
                bottomRightRadius: 8
                color: petals.colors[slot.index]
                rotation: 0.25 * pulse.bend * 180 / Math.PI
                opacity: pulse.fade * (0.45 + 0.55 * pulse.lift)
            }
        }
    }
}
