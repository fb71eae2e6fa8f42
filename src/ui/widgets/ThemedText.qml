import QtQuick
import Loomwell

// Text in one of the theme's named styles ("titleMedium", "bodySmall", ...), coloured as that
// style is unless a colour is given. Every text of the window but icon glyphs goes through it,
// and it shows its text as written: names, tags and notes come from cards and lorebooks, and a
// Text left to guess its format renders anything that looks like markup, loading the images and
// styles it names. Rich text comes only from the chat's Markdown renderer, which escapes what it
// is given.
Text {
    property string textStyle: "bodyMedium"

    textFormat: Text.PlainText

    // Part by part, so that a text that sets one of them (a weight, a letter spacing) keeps the
    // style's others: a binding of the whole font gives way to any part set over it.
    font.family: Theme[textStyle].family
    font.pixelSize: Theme[textStyle].pixelSize
    font.weight: Theme[textStyle].weight
    color: {
        switch (textStyle) {
        case "bodyMedium":
        case "bodySmall":
            return Theme.textSecondary
        case "labelSmall":
            return Theme.textTertiary
        default:
            return Theme.textPrimary
        }
    }
    lineHeight: textStyle === "bodyLarge" ? 1.5 : 1.0
}
