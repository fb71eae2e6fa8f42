import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// A sheet that rises from the bottom of the window: a drag handle, an optional title and a
// divider above its content. It takes at most `maxHeightRatio` of the window's height.
Popup {
    id: sheet

    property string title
    property real maxHeightRatio: 0.85
    property color sheetColor: Theme.surfaceBg
    property real cornerRadius: 16
    // A sheet of its own height rather than its content's: this share of the window, which
    // dragging the handle changes between minHeightRatio and maxHeightRatio. 0: fit the content.
    property real heightRatio: 0
    property real minHeightRatio: 0.3
    default property alias content: body.data
    // The most the content may take before it has to scroll.
    readonly property real availableBodyHeight: (parent ? parent.height * maxHeightRatio : 600) - header.implicitHeight - 8
    // How much of the sheet has risen into view, 0 to 1. The slide animates this rather than
    // `y`, so the sheet stays on the window's bottom edge when its content settles its height
    // after opening (layouts of a hidden sheet only lay out once it is shown).
    property real revealed: 0

    parent: Overlay.overlay
    x: 0
    y: parent ? parent.height - height * revealed : 0
    width: parent ? parent.width : 360
    height: heightRatio > 0 ? (parent ? parent.height * heightRatio : 400) : header.implicitHeight + Math.min(availableBodyHeight, body.childrenRect.height) + 8
    modal: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
    }

    enter: Transition {
        NumberAnimation {
            property: "revealed"
            from: 0
            to: 1
            duration: App.reduceAnimations ? 0 : 250
            easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "revealed"
            to: 0
            duration: App.reduceAnimations ? 0 : 200
            easing.type: Easing.InCubic
        }
    }

    background: Rectangle {
        color: sheet.sheetColor
        radius: sheet.cornerRadius
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: sheet.cornerRadius
            color: sheet.sheetColor
        }
    }

    contentItem: Item {
        ColumnLayout {
            id: header
            width: parent.width
            spacing: 0

            Item {
                objectName: "sheetHandle"
                Layout.fillWidth: true
                implicitHeight: 24

                Rectangle {
                    anchors.centerIn: parent
                    width: 36
                    height: 4
                    radius: 2
                    color: Theme.textTertiary
                }

                // Dragging the handle of a sheet with its own height resizes it.
                DragHandler {
                    id: resize
                    property real startRatio: 0
                    enabled: sheet.heightRatio > 0 && sheet.parent
                    target: null
                    yAxis.enabled: true
                    xAxis.enabled: false
                    onActiveChanged: if (active) startRatio = sheet.heightRatio
                    onTranslationChanged: {
                        if (!active)
                            return
                        const ratio = startRatio - translation.y / sheet.parent.height
                        sheet.heightRatio = Math.max(sheet.minHeightRatio, Math.min(sheet.maxHeightRatio, ratio))
                    }
                }
            }
            ThemedText {
                visible: sheet.title.length > 0
                Layout.leftMargin: 16
                Layout.bottomMargin: 12
                textStyle: "titleMedium"
                text: sheet.title
            }
            Rectangle {
                visible: sheet.title.length > 0
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.divider
            }
        }

        Item {
            id: body
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }
}
