import QtQuick
import QtQuick.Shapes

// A box whose four corners each have their own radius, filled and outlined; for shapes a plain
// Rectangle cannot draw, such as the end segments of a segmented choice.
Shape {
    id: box

    property real topLeftRadius: 0
    property real topRightRadius: 0
    property real bottomRightRadius: 0
    property real bottomLeftRadius: 0
    property color color: "transparent"
    property color borderColor: "transparent"
    property real borderWidth: 0

    readonly property real inset: borderWidth / 2

    antialiasing: true
    layer.enabled: true
    layer.samples: 4

    ShapePath {
        fillColor: box.color
        strokeColor: box.borderWidth > 0 ? box.borderColor : "transparent"
        strokeWidth: box.borderWidth > 0 ? box.borderWidth : -1
        startX: box.inset + box.topLeftRadius
        startY: box.inset

        PathLine {
            x: box.width - box.inset - box.topRightRadius
            y: box.inset
        }
        PathArc {
            x: box.width - box.inset
            y: box.inset + box.topRightRadius
            radiusX: box.topRightRadius
            radiusY: box.topRightRadius
        }
        PathLine {
            x: box.width - box.inset
            y: box.height - box.inset - box.bottomRightRadius
        }
        PathArc {
            x: box.width - box.inset - box.bottomRightRadius
            y: box.height - box.inset
            radiusX: box.bottomRightRadius
            radiusY: box.bottomRightRadius
        }
        PathLine {
            x: box.inset + box.bottomLeftRadius
            y: box.height - box.inset
        }
        PathArc {
            x: box.inset
            y: box.height - box.inset - box.bottomLeftRadius
            radiusX: box.bottomLeftRadius
            radiusY: box.bottomLeftRadius
        }
        PathLine {
            x: box.inset
            y: box.inset + box.topLeftRadius
        }
        PathArc {
            x: box.inset + box.topLeftRadius
            y: box.inset
            radiusX: box.topLeftRadius
            radiusY: box.topLeftRadius
        }
    }
}
