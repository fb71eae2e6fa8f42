import QtQuick
import QtTest
import Loomwell

// The text of chat messages as the user sees it: Markdown blocks, role-play colours, the
// streaming cursor, and untrusted text that must never load anything.
Item {
    id: root
    width: 480
    height: 800

    Component {
        id: markdownComponent
        ChatMarkdown {
            width: 400
        }
    }

    Component {
        id: streamingComponent
        StreamingText {
            width: 400
        }
    }

    // A view whose window draws no frames.
    Component {
        id: hiddenWindowComponent
        Window {
            property alias view: hiddenView
            visible: false
            width: 400
            height: 300
            ChatMarkdown {
                id: hiddenView
                width: 400
            }
        }
    }

    Component {
        id: syntaxComponent
        SyntaxColoredText {
            width: 400
        }
    }

    // A rich-text view given the markup directly: shows that the server would notice a load.
    Component {
        id: rawRichTextComponent
        TextEdit {
            width: 400
            textFormat: TextEdit.RichText
        }
    }

    TestCase {
        name: "ChatTextViews"
        when: windowShown

        function init() {
            support.setSyntaxColors(false, "standard", {})
            Theme.setTheme("standard")
        }

        function cleanupTestCase() {
            Theme.setTheme("standard")
        }

        function textEdits(item) {
            let found = []
            if (item instanceof TextEdit)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(textEdits(item.children[i]))
            return found
        }

        function itemsNamed(item, name) {
            let found = item.objectName === name ? [item] : []
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(itemsNamed(item.children[i], name))
            return found
        }

        function shownText(edit) {
            return edit.getText(0, edit.length)
        }

        function test_untrustedMarkupLoadsNothing() {
            const base = support.serverUrl()
            const control = createTemporaryObject(rawRichTextComponent, root,
                                                  { text: "<img src=\"" + base + "/control\">" })
            tryVerify(() => support.serverRequests() === 1, 5000,
                      "a rich-text view loads what its markup names")

            const reply = "Here you go <img src=\"" + base + "/x\">\n\n"
                + "![a cat](" + base + "/y)\n\n"
                + "[the map](" + base + "/z) and <" + base + "/auto>\n\n"
                + "<link rel=\"stylesheet\" href=\"" + base + "/c\">\n\n"
                + "<style>p { background: url(" + base + "/b) }</style>\n\n"
                + "<script src=\"" + base + "/s\"></script>\n\n"
                + "- *<img src=\"" + base + "/w\">*\n\n"
                + "> `<img src=\"" + base + "/v\">`"
            const view = createTemporaryObject(markdownComponent, root, { text: reply })
            waitForRendering(view)
            wait(500)
            compare(support.serverRequests(), 1)

            const shown = textEdits(view).map(shownText)
            verify(shown[0].indexOf("<img src=") >= 0, shown[0])
            compare(shown[1], "a cat")
            compare(shown[2], "the map and " + base + "/auto")
        }

        function test_blocks() {
            const view = createTemporaryObject(markdownComponent, root, {
                text: "# Title\n\nSome **bold** and *soft* text.\n\n- one\n- two\n\n"
                    + "```\nlet x = 1 < 2;\n```\n\n> quoted\n\n---\n\nend"
            })
            compare(view.blockCount, 8)
            const edits = textEdits(view)
            compare(edits.map(shownText), ["Title", "Some bold and soft text.", "one", "two",
                                           "let x = 1 < 2;", "quoted", "end"])
            compare(edits[0].font.pixelSize, Theme.headlineMedium.pixelSize)
            compare(edits[1].font.pixelSize, Theme.bodyLarge.pixelSize)
            compare(edits[4].textFormat, TextEdit.PlainText)
            compare(edits[4].font.family, "monospace")
            const bars = itemsNamed(view, "quoteBar")
            compare(bars.length, 1)
            verify(bars[0].visible && bars[0].width === 3 && bars[0].height > 0)
            compare(bars[0].color, Theme.primaryGold)

            // Selectable and copyable.
            verify(edits[1].selectByMouse)
            verify(edits[1].readOnly)
            edits[1].selectAll()
            compare(edits[1].selectedText, "Some bold and soft text.")
        }

        function test_tableShowsAsATable() {
            const view = createTemporaryObject(markdownComponent, root, {
                text: "| Street | Appears |\n|---|---|\n| Bell bridge | midnight |\n| Stair of hours | one |"
            })
            tryCompare(view, "blockCount", 1)
            const edit = textEdits(view)[0]
            const shown = shownText(edit)
            verify(shown.indexOf("|") < 0 && shown.indexOf("---") < 0, shown)
            verify(shown.indexOf("Stair of hours") >= 0, shown)
            // A row a line: three rows, not one paragraph.
            verify(edit.lineCount >= 3, "lines: " + edit.lineCount)
            edit.selectAll()
            verify(edit.selectedText.indexOf("Bell bridge") >= 0)
        }

        function test_copyFromTheContextMenu() {
            const view = createTemporaryObject(markdownComponent, root,
                                               { text: "Intro.\n\n> Copy *this* line." })
            waitForRendering(view)
            const edit = textEdits(view)[1]
            edit.selectAll()
            mouseClick(edit, 10, edit.height / 2, Qt.RightButton)
            tryVerify(() => view.contextMenu !== null && view.contextMenu.opened)
            verify(view.contextMenu.target === edit)
            mouseClick(view.contextMenu.itemAt(0))
            tryVerify(() => !view.contextMenu.opened)

            const pasted = createTemporaryObject(rawRichTextComponent, root,
                                                 { textFormat: TextEdit.PlainText })
            pasted.paste()
            compare(pasted.text, "Copy this line.")
        }

        function test_shrinksAroundShortText() {
            const view = createTemporaryObject(markdownComponent, root, { text: "Hi" })
            verify(view.implicitWidth > 0)
            verify(view.implicitWidth < 100, view.implicitWidth)
            view.text = "A much longer line of text that is wider than any bubble could be, "
                + "so it has to wrap onto several lines inside the four hundred pixels."
            tryVerify(() => view.implicitWidth > 400)
            verify(view.height > 0)
        }

        function test_streamingKeepsFinishedBlocks() {
            const view = createTemporaryObject(markdownComponent, root, { text: "First block.\n\n" })
            const first = textEdits(view)[0]
            let text = "First block.\n\nSecond"
            for (let i = 0; i < 20; ++i) {
                text += " more"
                view.text = text
            }
            tryVerify(() => view.blockCount === 2)
            tryVerify(() => textEdits(view).length === 2
                      && shownText(textEdits(view)[1]).endsWith("more"))
            verify(textEdits(view)[0] === first, "the finished block kept its item")
        }

        function test_streamingIntoAWindowThatDrawsNothingCatchesUp() {
            const window = createTemporaryObject(hiddenWindowComponent, root)
            const view = window.view
            view.text = "First."
            // Within a frame of the first: waits for a swapped frame that never comes.
            view.text = "First.\n\nSecond."
            tryCompare(view, "blockCount", 2)
            compare(shownText(textEdits(view)[1]), "Second.")
        }

        function test_streamingText() {
            const view = createTemporaryObject(streamingComponent, root, { text: "" })
            verify(!view.markdown.visible)
            verify(view.cursor.visible)
            compare(view.cursor.x, 0)

            view.text = "Once *upon* \"a time\""
            tryCompare(view.markdown, "blockCount", 1)
            // Streamed text is Markdown, never role-play colouring.
            compare(shownText(textEdits(view.markdown)[0]), "Once upon \"a time\"")
            verify(view.cursor.x >= view.markdown.width + 2)
        }

        function test_cursorFollowsTheTheme_data() {
            return [
                { tag: "standard", theme: "standard", shape: "bar" },
                { tag: "neonCircuit", theme: "neonCircuit", shape: "blockCyan" },
                { tag: "hanami", theme: "hanami", shape: "pulsePink" },
                { tag: "emberSanctum", theme: "emberSanctum", shape: "flameFlicker" },
                { tag: "astralGrimoire", theme: "astralGrimoire", shape: "orbPulse" },
            ]
        }

        function test_cursorFollowsTheTheme(data) {
            const view = createTemporaryObject(streamingComponent, root, { text: "x" })
            Theme.setTheme(data.theme)
            const loader = view.cursor.children[view.cursor.children.length - 1]
            compare(loader.item.objectName, data.shape)
            // It pulses.
            const first = view.cursor.pulse
            tryVerify(() => view.cursor.pulse !== first)
        }

        function test_syntaxColors() {
            const source = "\"<img src=x>\" she says, *waving*. **Now.**"
            const plainView = createTemporaryObject(syntaxComponent, root,
                                                    { sourceText: "no roleplay here" })
            compare(plainView.textFormat, TextEdit.PlainText)
            compare(shownText(plainView), "no roleplay here")

            const view = createTemporaryObject(syntaxComponent, root, { sourceText: source })
            compare(view.textFormat, TextEdit.RichText)
            // Everything is text: the tag is shown, the asterisks are gone.
            compare(shownText(view), "\"<img src=x>\" she says, waving. Now.")
            verify(!ChatText.syntaxColoring)

            const dialogueColor = Theme.syntaxColors[2]
            support.setSyntaxColors(true, "standard", { "dialogue": 2, "action": 99 })
            verify(ChatText.syntaxColoring)
            tryVerify(() => view.text.indexOf(String(dialogueColor).substring(1)) >= 0,
                      1000, view.text)
            // An index past the pool is clamped to its last colour.
            const lastColor = Theme.syntaxColors[Theme.syntaxColors.length - 1]
            verify(view.text.indexOf(String(lastColor).substring(1)) >= 0, view.text)

            // Another theme has no choices of its own.
            Theme.setTheme("neonCircuit")
            verify(!ChatText.syntaxColoring)
        }

        function test_placeholders() {
            compare(ChatText.replacePlaceholders("{{Char}} waves at {{USER}}.", "Mira", "Sam"),
                    "Mira waves at Sam.")
        }
    }
}
