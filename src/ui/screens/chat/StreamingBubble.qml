import QtQuick
import QtQuick.Layouts
import Loomwell

// The reply while it is being written: the avatar and an assistant bubble with the thinking so
// far (folded) and the text so far, ending in the theme's cursor.
Item {
    id: bubble

    property string thinking
    property string content
    property string characterName
    property string avatarPath

    objectName: "streamingBubble"
    implicitHeight: row.implicitHeight + 8

    RowLayout {
        id: row
        x: 16
        y: 4
        width: bubble.width - 32
        spacing: 8

        AvatarWidget {
            Layout.alignment: Qt.AlignBottom
            size: 32
            imagePath: bubble.avatarPath
            name: bubble.characterName
        }

        ChatBubbleFrame {
            id: frame
            // As wide as the stored bubble that takes its place, so the reply does not re-wrap.
            readonly property real maxWidth: Math.max(0, bubble.width * 0.85 - 40)
            Layout.maximumWidth: maxWidth
            Layout.preferredWidth: Math.min(maxWidth, body.implicitWidth + 24)
            implicitHeight: body.implicitHeight + 24

            ColumnLayout {
                id: body
                width: frame.width - 24
                spacing: 4

                ThinkingSection {
                    visible: bubble.thinking.length > 0
                    Layout.fillWidth: true
                    streaming: true
                    thinking: bubble.thinking
                }

                StreamingText {
                    visible: bubble.content.length > 0
                    Layout.fillWidth: true
                    text: bubble.content
                }
            }
        }

        Item {
            Layout.fillWidth: true
        }
    }
}
