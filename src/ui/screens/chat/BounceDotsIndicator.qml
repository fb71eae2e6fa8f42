import QtQuick
import Loomwell

// Three dots that rise and brighten one after another.
Row {
    id: dots

    property bool running: false

    objectName: "bounceDots"
    spacing: 6
    height: 12

    Repeater {
        model: 3

        Item {
            id: slot

            required property int index

            width: 8
            height: dots.height

            StaggeredPulse {
                id: pulse
                delay: slot.index * 180
                fadeDuration: 400
                swingDuration: 600
                running: dots.running
            }

            Rectangle {
                width: 8
                height: 8
                radius: 4
                y: slot.height - height - 4 * pulse.lift
                color: Theme.textTertiary
                opacity: pulse.fade * (0.4 + 0.6 * pulse.lift)
            }
        }
    }
}
