import QtQuick
import QtQuick.Layouts
import Loomwell

// The floating message at the bottom of a screen: a line of text, or an icon with a title and a
// message, for a few seconds. A new message replaces the one shown.
Item {
    id: snackbar

    property color backgroundColor: Theme.elevatedBg
    property string iconName
    property string title
    property string message
    // Space kept free below, e.g. for an input bar.
    property real bottomMargin: 16

    function show(text, durationMs) {
        showDetailed("", "", text, Theme.elevatedBg, durationMs || 4000)
    }

    function showError(icon, titleText, text, durationMs) {
        showDetailed(icon, titleText, text, Theme.error, durationMs || 8000)
    }

    function showDetailed(icon, titleText, text, colour, durationMs) {
        iconName = icon
        title = titleText
        message = text
        backgroundColor = colour
        hideTimer.interval = durationMs
        hideTimer.restart()
        shown = true
    }

    property bool shown: false

    objectName: "snackbar"
    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.margins: 16
    anchors.bottomMargin: bottomMargin
    height: box.height
    z: 100
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation {
            duration: 150
        }
    }

    Timer {
        id: hideTimer
        onTriggered: snackbar.shown = false
    }

    Rectangle {
        id: box
        width: parent.width
        height: row.implicitHeight + 24
        radius: 8
        color: snackbar.backgroundColor

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12

            MaterialIcon {
                visible: snackbar.iconName.length > 0
                name: snackbar.iconName
                size: 20
                color: "white"
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                ThemedText {
                    Layout.fillWidth: true
                    visible: snackbar.title.length > 0
                    text: snackbar.title
                    font: Theme.labelLarge
                    color: "white"
                    wrapMode: Text.Wrap
                }
                ThemedText {
                    objectName: "snackbarMessage"
                    Layout.fillWidth: true
                    text: snackbar.message
                    font: Theme.bodyMedium
                    color: snackbar.title.length > 0 ? Qt.rgba(1, 1, 1, 0.8)
                           : Qt.colorEqual(snackbar.backgroundColor, Theme.elevatedBg) ? Theme.textPrimary : "white"
                    wrapMode: Text.Wrap
                }
            }
        }

        TapHandler {
            onTapped: snackbar.shown = false
        }
    }
}
