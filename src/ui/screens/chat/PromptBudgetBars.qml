import QtQuick
import QtQuick.Layouts
import Loomwell

// Each block of the prompt against the prompt budget: one bar per block, its width the block's
// share of the room the context leaves once the reply is reserved.
ColumnLayout {
    id: bars

    property var blocks: []
    property real totalTokens: 0
    property real budget: 0
    property real replyTokens: 0

    spacing: 8

    ThemedText {
        Layout.fillWidth: true
        objectName: "inspectorTotal"
        text: bars.totalTokens + " of " + bars.budget + " tokens (" + bars.replyTokens + " kept for the reply)"
        textStyle: "bodySmall"
        color: bars.totalTokens > bars.budget ? Theme.error : Theme.textSecondary
        wrapMode: Text.WordWrap
    }

    Repeater {
        model: bars.blocks

        delegate: ColumnLayout {
            required property var modelData
            Layout.fillWidth: true
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                ThemedText {
                    Layout.fillWidth: true
                    text: modelData.label
                    textStyle: "labelSmall"
                    color: modelData.tokens > 0 ? Theme.textPrimary : Theme.textTertiary
                }
                ThemedText {
                    text: "~" + modelData.tokens
                    textStyle: "labelSmall"
                    color: Theme.textTertiary
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 6
                radius: 3
                color: Theme.alpha(Theme.primaryGold, 0.10)

                Rectangle {
                    width: modelData.tokens > 0 ? Math.max(3, parent.width * modelData.share) : 0
                    height: parent.height
                    radius: 3
                    color: Theme.primaryGold
                }
            }
        }
    }
}
