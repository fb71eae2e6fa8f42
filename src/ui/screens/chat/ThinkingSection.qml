import QtQuick
import QtQuick.Layouts
import Loomwell

// The model's reasoning above a reply: a "Thinking..." header that opens and closes the text.
ColumnLayout {
    id: section

    property string thinking
    property bool expanded: false
    // The stored form: an expand arrow, a boxed text and a closing divider; the streaming form
    // shows a psychology icon and the bare text.
    property bool streaming: false
    // A stored reply that has no text of its own gets a word on why.
    property bool contentBlank: false

    spacing: 0

    Item {
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight + 4
        implicitWidth: header.implicitWidth

        RowLayout {
            id: header
            spacing: 4
            MaterialIcon {
                name: section.streaming ? "psychology" : (section.expanded ? "expand_less" : "expand_more")
                size: 16
                color: Theme.textTertiary
            }
            ThemedText {
                objectName: "thinkingHeader"
                text: "Thinking..."
                font.family: Theme.bodySmall.family
                font.pixelSize: Theme.bodySmall.pixelSize
                font.italic: true
                color: Theme.textTertiary
            }
        }

        TapHandler {
            onTapped: section.expanded = !section.expanded
        }
        Accessible.role: Accessible.Button
        Accessible.name: "Thinking..."
    }

    // Opens and closes with a cross-fade while its height follows, so the text below neither
    // jumps nor is cut off while the box fades.
    Item {
        objectName: "thinkingBody"
        Layout.fillWidth: true
        implicitHeight: section.expanded ? box.implicitHeight + 4 : 0
        implicitWidth: section.expanded ? box.implicitWidth : 0
        opacity: section.expanded ? 1 : 0
        visible: opacity > 0
        clip: true
        Behavior on opacity {
            enabled: !App.reduceAnimations
            NumberAnimation {
                duration: 250
            }
        }
        Behavior on implicitHeight {
            enabled: !App.reduceAnimations && !section.streaming
            NumberAnimation {
                duration: 250
                easing.type: Easing.InOutQuad
            }
        }

        Rectangle {
            id: box
            y: 4
            width: parent.width
            implicitWidth: thinkingText.implicitWidth + 16
            implicitHeight: thinkingText.implicitHeight + 16
            color: section.streaming ? "transparent" : Theme.alpha(Theme.scaffoldBg, 0.5)
            border.width: section.streaming ? 0 : 0.5
            border.color: Theme.alpha(Theme.border, 0.5)
            radius: 6

            ChatRichText {
                id: thinkingText
                objectName: "thinkingText"
                x: 8
                y: 8
                width: parent.width - 16
                html: ChatText.plainHtml(section.thinking)
                lineHeightPercent: section.streaming ? 100 : 150
                font.family: Theme.bodySmall.family
                font.pixelSize: section.streaming ? 13 : Theme.bodySmall.pixelSize
                font.italic: !section.streaming
                color: Theme.textTertiary
                opacity: section.streaming ? 0.7 : 1
            }
        }
    }

    ThemedText {
        Layout.fillWidth: true
        Layout.topMargin: 4
        visible: !section.streaming && section.contentBlank
        text: "The model used all tokens for reasoning. Try increasing max tokens or regenerating."
        font.family: Theme.bodySmall.family
        font.pixelSize: Theme.bodySmall.pixelSize
        font.italic: true
        color: Theme.warning
        wrapMode: Text.Wrap
    }

    Rectangle {
        visible: !section.streaming
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 7
        implicitHeight: 1
        color: Theme.alpha(Theme.divider, 0.5)
    }
}
