import QtQuick
import Qt5Compat.GraphicalEffects
import Loomwell

// A placeholder shape with a band of accent light sweeping across it, over and over: content
// is on its way. `delay` staggers the start so rows of placeholders ripple.
Rectangle {
    id: box

    property int delay: 0
    default property alias content: holder.data

    color: Theme.surfaceBg
    radius: 12

    Item {
        id: holder
        anchors.fill: parent
    }

    Item {
        id: sweepLayer
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: sweepMask
        }

        Rectangle {
            id: band
            width: Math.max(box.width * 0.6, 80)
            height: parent.height
            x: -width
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop {
                    position: 0
                    color: "transparent"
                }
                GradientStop {
                    position: 0.5
                    color: Qt.rgba(Theme.primaryGold.r, Theme.primaryGold.g, Theme.primaryGold.b, 0.12)
                }
                GradientStop {
                    position: 1
                    color: "transparent"
                }
            }
        }
    }

    Rectangle {
        id: sweepMask
        anchors.fill: parent
        radius: box.radius
        visible: false
    }

    SequentialAnimation {
        running: box.visible && box.width > 0
        PauseAnimation {
            duration: box.delay
        }
        NumberAnimation {
            target: band
            property: "x"
            from: -band.width
            to: box.width
            duration: 1500
            loops: Animation.Infinite
        }
    }
}
