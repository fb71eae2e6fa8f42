import QtQuick
import QtQuick.Layouts
import Loomwell

// A group of the settings hub: an upper-cased header in the accent colour above a card whose
// entries are separated by indented dividers.
ColumnLayout {
    id: section

    property string header
    default property alias entries: card.data

    spacing: 8

    ThemedText {
        Layout.leftMargin: 20
        Layout.topMargin: 16
        text: section.header.toUpperCase()
        textStyle: "labelSmall"
        color: Theme.primaryGold
        font.letterSpacing: 1.2
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        implicitHeight: card.implicitHeight
        radius: 12
        color: Theme.cardBg
        border.width: 0.5
        border.color: Theme.border
        clip: true

        Column {
            id: card
            width: parent.width
        }
    }
}
