import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// One text of an imported preset under its caption, in a monospace card that scrolls past 200.
ColumnLayout {
    id: preview

    property string caption
    property string text

    spacing: 8

    ThemedText {
        text: preview.caption
        font.family: Theme.uiFont
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.textSecondary
    }

    LoomwellCard {
        Layout.fillWidth: true
        padding: 12
        implicitHeight: Math.min(200, body.implicitHeight) + 2 * padding

        Flickable {
            id: scroller
            width: parent.width
            height: Math.min(200, body.implicitHeight)
            contentWidth: width
            contentHeight: body.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ThemedText {
                id: body
                objectName: "previewText"
                width: scroller.width - 8
                text: preview.text !== "" ? preview.text : "(empty)"
                font.family: "monospace"
                font.pixelSize: 13
                lineHeight: 1.5
                color: preview.text !== "" ? Theme.textPrimary : Theme.textTertiary
                wrapMode: Text.Wrap
            }
        }
    }
}
