import QtQuick
import Loomwell

// Three dots with fading trails circling on an ellipse.
OrbitingDotsPainter {
    id: orbit

    property bool running: false

    objectName: "orbitingDots"
    width: 44
    height: 24

    NumberAnimation on progress {
        from: 0
        to: 1
        duration: 2400
        loops: Animation.Infinite
        running: orbit.running
    }
}
