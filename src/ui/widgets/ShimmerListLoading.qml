import QtQuick
import QtQuick.Layouts
import Loomwell

// Placeholder rows shown while a list loads: an avatar circle and two text bars per row, each
// row starting its shimmer a little after the one above.
Item {
    id: loading

    property int rowCount: 6
    property real extraBottomPadding: 0

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 16 + extraBottomPadding
    clip: true
    Accessible.role: Accessible.ProgressBar
    Accessible.name: "Loading content"

    Column {
        id: column
        x: 16
        y: 8
        width: loading.width - 32
        spacing: 8

        Repeater {
            model: loading.rowCount

            delegate: ShimmerBox {
                required property int index
                objectName: "shimmerRow"
                width: column.width
                height: 80
                radius: 12
                delay: index * 80

                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 16

                    Rectangle {
                        width: 48
                        height: 48
                        radius: 24
                        color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, 0.3)
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        Rectangle {
                            Layout.fillWidth: true
                            height: 14
                            radius: 4
                            color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, 0.3)
                        }

                        Rectangle {
                            width: 140
                            height: 10
                            radius: 4
                            color: Qt.rgba(Theme.border.r, Theme.border.g, Theme.border.b, 0.2)
                        }
                    }
                }
            }
        }
    }
}
