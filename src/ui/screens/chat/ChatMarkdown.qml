import QtQuick
import Loomwell

// Chat text rendered as Markdown: paragraphs, headings, lists, quotes, code and rules, each
// block selectable so the user can copy from it. Nothing in the text can load anything: links
// show as text, images as their alt text and HTML as written.
Item {
    id: root

    // An alias, not a binding: a streamed reply is set many times a second, and a JavaScript
    // copy of the whole text for each would keep the garbage collector busy.
    property alias text: blocks.text
    property color textColor: Theme.textPrimary
    readonly property int blockCount: blocks.count
    // The widest block's unwrapped width: a bubble that shrinks around short text sets its
    // width to min(implicitWidth, what it may take), and longer text wraps.
    property real naturalWidth: 0

    // Streaming makes the last block wider many times a second, so growth is taken as it comes;
    // only a shrinking or vanishing block costs a walk over all blocks.
    function blockWidthChanged(before, after) {
        if (after > naturalWidth)
            naturalWidth = Math.ceil(after)
        else if (after < before && Math.ceil(before) >= naturalWidth)
            Qt.callLater(updateNaturalWidth)
    }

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
        codeColor: Theme.primaryGold
        codeBackground: Qt.rgba(Theme.scaffoldBg.r, Theme.scaffoldBg.g, Theme.scaffoldBg.b, 0.5)
    }

    Column {
        id: column
        width: root.width

        Repeater {
            id: repeater
            model: blocks
            onItemRemoved: Qt.callLater(root.updateNaturalWidth)

            ChatMarkdownBlock {
                width: column.width
                textColor: root.textColor
                property real shownWidth: 0
                onImplicitWidthChanged: {
                    root.blockWidthChanged(shownWidth, implicitWidth)
                    shownWidth = implicitWidth
                }
            }
        }
    }
}
