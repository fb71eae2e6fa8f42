import QtQuick
import QtTest
import Loomwell

// Names, tags and texts from cards and lorebooks, shown through the shared text and the widgets
// built on it: each comes out as written, tags and entities included, never rendered as markup.
Item {
    id: root
    width: 420
    height: 400

    Component {
        id: themedTextComponent
        ThemedText {}
    }
    Component {
        id: chipComponent
        LoomwellChip {}
    }
    Component {
        id: tagChipComponent
        TagChip {}
    }
    Component {
        id: buttonComponent
        LoomwellButton {}
    }
    Component {
        id: appBarComponent
        LoomwellAppBar {
            width: 420
        }
    }
    Component {
        id: tileComponent
        SettingTile {
            width: 420
        }
    }

    // The same text laid out as plain text, to measure against.
    Text {
        id: asWritten
        textFormat: Text.PlainText
        visible: false
    }

    TestCase {
        name: "UntrustedText"
        when: windowShown

        readonly property var views: [
            { component: themedTextComponent, property: "text" },
            { component: chipComponent, property: "text" },
            { component: tagChipComponent, property: "text" },
            { component: buttonComponent, property: "text" },
            { component: appBarComponent, property: "title" },
            { component: tileComponent, property: "title" },
            { component: tileComponent, property: "subtitle" }
        ]

        function textsShowing(item, text) {
            let found = item instanceof Text && item.text === text ? [item] : []
            for (let i = 0; i < item.children.length; ++i)
                found = found.concat(textsShowing(item.children[i], text))
            return found
        }

        function test_shownAsWritten_data() {
            return [
                { tag: "character name", text: "Card <img src=\"http://127.0.0.1:9/x.png\" width=\"120\">" },
                { tag: "description", text: "See <a href=\"http://127.0.0.1:9/\">my site</a>" },
                { tag: "creator notes", text: "<style>p { font-size: 40px }</style><p>Notes</p>" },
                { tag: "tag", text: "<b>bold</b>" },
                { tag: "lorebook name", text: "<span style=\"font-size: 40px\">Lore</span>" },
                { tag: "lorebook key", text: "dragon<br>wyrm" },
                { tag: "entry content", text: "&lt;tag&gt; &amp; &#9731;" },
                { tag: "persona name", text: "<font size=\"7\">Big</font>" },
                { tag: "chat title", text: "<h1>Title</h1>" },
                { tag: "folder name", text: "<i>Folder</i> one" },
                { tag: "preset name", text: "<table><tr><td>a</td><td>b</td></tr></table>" },
                { tag: "message preview", text: "<s>struck</s> <u>under</u>" }
            ]
        }

        function test_shownAsWritten(data) {
            for (const view of views) {
                const properties = {}
                properties[view.property] = data.text
                const item = createTemporaryObject(view.component, root, properties)
                verify(item, view.property)
                const shown = textsShowing(item, data.text)
                verify(shown.length > 0, item + " shows no text")
                for (const text of shown) {
                    asWritten.font = text.font
                    asWritten.text = data.text
                    compare(text.lineCount, asWritten.lineCount, item + " " + view.property)
                    compare(text.implicitWidth, asWritten.implicitWidth, item + " " + view.property)
                }
            }
        }
    }
}
