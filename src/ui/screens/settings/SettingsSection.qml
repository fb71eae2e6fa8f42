import QtQuick
import QtQuick.Layouts
import Loomwell

// A group of settings: its label above a card whose entries are separated by indented
// dividers. Without a header only the card shows.
ColumnLayout {
    id: section

    property string header
    property string help
    // The hub's sections sit on the page's edge and keep their own margins; a screen's body
    // has its padding already.
    property real sideMargin: 16
    default property alias entries: card.data

    spacing: 8

    SettingsLabel {
        visible: section.header.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: section.sideMargin > 0 ? section.sideMargin + 4 : 0
        Layout.topMargin: 16
        text: section.header
        help: section.help
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: section.sideMargin
        Layout.rightMargin: section.sideMargin
        // Never zero wide: a card of zero width would leave its entries zero wide, and a column
        // does not place zero-sized items, so the card would never get its height.
        implicitWidth: 320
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
