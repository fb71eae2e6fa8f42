import QtQuick
import Loomwell

// The reply while it streams in: the text so far as chat Markdown, then the theme's cursor.
// Before the first word only the cursor shows. Streamed text is never syntax-coloured.
Item {
    id: root

    // Aliased straight through to the Markdown model, so the growing text is never copied into
    // JavaScript on its way.
    property alias text: markdown.text
    property color textColor: Theme.textPrimary
    readonly property alias markdown: markdown
    readonly property alias cursor: cursor

    readonly property bool hasText: markdown.blockCount > 0
    readonly property real cursorSpace: hasText ? 2 + cursor.width : cursor.width

    implicitWidth: (hasText ? markdown.implicitWidth : 0) + cursorSpace
    implicitHeight: Math.max(hasText ? markdown.implicitHeight : 0, cursor.height)

    ChatMarkdown {
        id: markdown
        visible: root.hasText
        width: Math.max(0, Math.min(implicitWidth, root.width - root.cursorSpace))
        textColor: root.textColor
    }

    StreamingCursor {
        id: cursor
        x: root.hasText ? markdown.width + 2 : 0
        // Beside the last line, where the next words will appear.
        y: Math.max(0, root.implicitHeight - height - (root.hasText ? 4 : 0))
    }
}
