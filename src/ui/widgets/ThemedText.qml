import QtQuick
import Loomwell

// Text in one of the theme's named styles ("titleMedium", "bodySmall", ...), coloured as that
// style is unless a colour is given.
Text {
    property string textStyle: "bodyMedium"

    font: Theme[textStyle]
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
