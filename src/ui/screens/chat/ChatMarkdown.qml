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
    // The copy menu, once a right click has made it.
    readonly property var contextMenu: menuLoader.item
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

    // The selectable text under a point of this item, if any.
    function textEditAt(x, y) {
        let item = column.childAt(x, y)
        let point = mapToItem(item, x, y)
        while (item && !(item instanceof TextEdit)) {
            const child = item.childAt(point.x, point.y)
            if (!child)
                return null
            point = item.mapToItem(child, point.x, point.y)
            item = child
        }
        return item
    }

    function openMenu(x, y) {
        const edit = textEditAt(x, y)
        if (!edit)
            return
        menuLoader.active = true
        menuLoader.item.target = edit
        menuLoader.item.messageText = root.text
        menuLoader.item.popup(root, x, y)
    }

    implicitWidth: naturalWidth
    implicitHeight: column.implicitHeight

    MarkdownBlocksModel {
        id: blocks
        window: root.Window.window
        codeColor: Theme.primaryGold
        codeBackground: Qt.rgba(Theme.scaffoldBg.r, Theme.scaffoldBg.g, Theme.scaffoldBg.b, 0.5)
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (eventPoint) => root.openMenu(eventPoint.position.x, eventPoint.position.y)
    }

    // Made on the first right click: most bubbles never need one.
    Loader {
        id: menuLoader
        active: false
        sourceComponent: TextCopyMenu {}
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
