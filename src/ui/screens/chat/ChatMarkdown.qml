import QtQuick
import Loomwell

// Chat text rendered as Markdown: paragraphs, headings, lists, quotes, code and rules, each
// block selectable so the user can copy from it. Nothing in the text can load anything: links
// show as text, images as their alt text and HTML as written.
Item {
    id: root

    property string text
    property color textColor: Theme.textPrimary
    readonly property int blockCount: blocks.count
    // The widest block's unwrapped width: a bubble that shrinks around short text sets its
    // width to min(implicitWidth, what it may take), and longer text wraps.
    property real naturalWidth: 0

    function updateNaturalWidth() {
        let widest = 0
        for (let i = 0; i < repeater.count; ++i) {
            const item = repeater.itemAt(i)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        naturalWidth = Math.ceil(widest)
    }

    implicitWidth: naturalWidth
    implicitHeight: column.implicitHeight

    MarkdownBlocksModel {
        id: blocks
        text: root.text
        codeColor: Theme.primaryGold
        codeBackground: Qt.rgba(Theme.scaffoldBg.r, Theme.scaffoldBg.g, Theme.scaffoldBg.b, 0.5)
        onRendered: root.updateNaturalWidth()
    }

    Column {
        id: column
        width: root.width

        Repeater {
            id: repeater
            model: blocks

            ChatMarkdownBlock {
                width: column.width
                textColor: root.textColor
                onImplicitWidthChanged: root.updateNaturalWidth()
            }
        }
    }
}
