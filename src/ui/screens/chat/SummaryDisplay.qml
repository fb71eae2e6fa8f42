import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The stored summary as plain text in a short scrolling box, or, while there is none, what
// the feature does.
Item {
    id: display

    property string content

    implicitHeight: content !== "" ? Math.min(300, summaryText.implicitHeight + 32) : empty.implicitHeight

    Rectangle {
        anchors.fill: parent
        visible: display.content !== ""
        radius: 12
        color: Theme.cardBg
        border.width: 0.5
        border.color: Theme.border

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: 16
            clip: true
            contentHeight: summaryText.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ThemedText {
                id: summaryText
                objectName: "summaryContent"
                width: scroller.width
                text: display.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.textPrimary
            }
        }
    }

    ColumnLayout {
        id: empty
        width: display.width
        visible: display.content === ""
        spacing: 8

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            name: "auto_stories"
            size: 48
            color: Theme.textTertiary
        }

        ThemedText {
            Layout.fillWidth: true
            text: "No summary generated yet"
            textStyle: "titleSmall"
            horizontalAlignment: Text.AlignHCenter
        }

        ThemedText {
            Layout.fillWidth: true
            text: "This feature sends older chat messages to your configured AI model in a separate request. The most recent messages stay in normal chat context and are not summarized."
            textStyle: "bodySmall"
            color: Theme.textTertiary
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
