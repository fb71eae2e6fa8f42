import QtQuick
import Loomwell

// Placeholder bubbles shown while a chat's messages load: two from each side, alternating.
Item {
    id: loading

    readonly property var bubbles: [
        { right: false, widthFactor: 0.55, lines: 2 },
        { right: true, widthFactor: 0.45, lines: 2 },
        { right: false, widthFactor: 0.65, lines: 3 },
        { right: true, widthFactor: 0.40, lines: 2 }
    ]

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 16
    clip: true
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Loading content"

    Column {
        id: column
        x: 16
        y: 8
        width: loading.width - 32
        spacing: 16

        Repeater {
            model: loading.bubbles

            delegate: Item {
                required property var modelData
                width: column.width
                height: bubble.height

                ShimmerBox {
                    id: bubble
                    objectName: "shimmerBubble"
                    width: loading.width * parent.modelData.widthFactor
                    height: 18 * parent.modelData.lines + 26
                    radius: 16
                    x: parent.modelData.right ? parent.width - width : 0
                }
            }
        }
    }
}
