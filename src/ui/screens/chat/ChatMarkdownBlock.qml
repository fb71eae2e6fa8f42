import QtQuick
import Loomwell

// One row of ChatMarkdown; the roles of MarkdownBlocksModel arrive as context properties.
Item {
    id: block

    property color textColor: Theme.textPrimary
    // The model's roles, as properties so nested views can reach them through the id.
    readonly property int quotes: quoteDepth
    readonly property real gap: gapBefore

    readonly property real quoteIndent: quoteDepth * (quoteBarWidth + quotePadding)
    readonly property real quoteBarWidth: 3
    readonly property real quotePadding: 16
    readonly property real quoteVerticalPadding: quoteDepth > 0 ? 4 : 0
    readonly property real listIndent: listDepth > 0 ? (listDepth - 1) * markerWidth : 0
    readonly property real markerWidth: 24

    implicitWidth: quoteIndent + content.implicitWidth
    // From the item itself, not the Loader: the Loader drops a height its item reports while the
    // Loader is still passing on the item's width, as when a paragraph wraps once more because
    // the bubble widened for it, and the next block was then drawn over its last line.
    implicitHeight: gapBefore + quoteVerticalPadding * 2 + (content.item ? content.item.implicitHeight : 0)

    Repeater {
        model: block.quotes

        Rectangle {
            objectName: "quoteBar"
            x: index * (block.quoteBarWidth + block.quotePadding)
            y: block.gap
            width: block.quoteBarWidth
            height: block.height - block.gap
            color: Theme.primaryGold
        }
    }

    Loader {
        id: content
        x: block.quoteIndent
        y: block.gap + block.quoteVerticalPadding
        width: block.width - block.quoteIndent
        sourceComponent: {
            switch (kind) {
            case "codeBlock":
                return codeComponent
            case "rule":
                return ruleComponent
            case "listItem":
                return itemComponent
            default:
                return textComponent
            }
        }
    }

    function fontFor(kind, level) {
        if (kind !== "heading")
            return Theme.bodyLarge
        if (level === 1)
            return Theme.headlineMedium
        if (level === 2)
            return Theme.titleMedium
        return Theme.titleSmall
    }

    Component {
        id: textComponent

        ChatRichText {
            html: model.html
            font: block.fontFor(kind, headingLevel)
            color: block.textColor
            lineHeightPercent: kind === "heading" ? 100 : 150
        }
    }

    Component {
        id: itemComponent

        Item {
            implicitWidth: block.listIndent + block.markerWidth + itemText.implicitWidth
            implicitHeight: itemText.implicitHeight

            ThemedText {
                x: block.listIndent
                width: block.markerWidth
                visible: firstOfItem
                text: ordered ? number + "." : (listDepth === 1 ? "\u2022" : listDepth === 2 ? "\u25e6" : "\u25aa")
                font: Theme.bodyLarge
                color: block.textColor
                // On the first line's baseline, like the item's text.
                y: itemText.baselineOffset - baselineOffset
            }

            ChatRichText {
                id: itemText
                x: block.listIndent + block.markerWidth
                width: parent.width - x
                html: model.html
                font: Theme.bodyLarge
                color: block.textColor
                lineHeightPercent: 150
            }
        }
    }

    Component {
        id: codeComponent

        Rectangle {
            implicitWidth: code.implicitWidth + 32
            implicitHeight: code.implicitHeight + 32
            color: Qt.rgba(Theme.scaffoldBg.r, Theme.scaffoldBg.g, Theme.scaffoldBg.b, 0.6)
            border.width: 0.5
            border.color: Theme.border
            radius: 8

            TextEdit {
                id: code
                x: 16
                y: 16
                width: parent.width - 32
                text: model.html
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
                font.family: "monospace"
                font.pixelSize: Theme.bodyMedium.pixelSize
                color: block.textColor
                selectionColor: Theme.primaryGold
                selectedTextColor: Theme.scaffoldBg
            }
        }
    }

    Component {
        id: ruleComponent

        Item {
            implicitHeight: 1

            // A hairline: half a pixel would fall between pixels and vanish on plain screens.
            Rectangle {
                objectName: "rule"
                width: parent.width
                height: 1
                color: Theme.divider
            }
        }
    }
}
