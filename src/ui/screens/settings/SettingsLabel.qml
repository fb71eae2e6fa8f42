import QtQuick
import QtQuick.Layouts
import Loomwell

// The label above a group of settings: upper-cased accent text with wide letter spacing, and
// an info button with the help text when there is one.
RowLayout {
    id: label

    property string text
    property string help

    spacing: 2

    ThemedText {
        text: label.text.toUpperCase()
        textStyle: "labelSmall"
        color: Theme.primaryGold
        font.letterSpacing: 1.2
    }

    InfoButton {
        visible: label.help.length > 0
        help: label.help
    }

    Item {
        Layout.fillWidth: true
    }
}
