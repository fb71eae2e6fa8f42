import QtQuick
import QtQuick.Layouts
import Loomwell

// The card at the top of a screen whose feature sends extra requests: an icon and what it does.
LoomwellCard {
    id: note

    property string iconName
    property string text

    Layout.fillWidth: true

    RowLayout {
        id: row
        width: parent.width
        spacing: 12

        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            name: note.iconName
            size: 24
            color: Theme.primaryGold
        }
        ThemedText {
            Layout.fillWidth: true
            text: note.text
            textStyle: "bodySmall"
            color: Theme.textSecondary
            wrapMode: Text.WordWrap
        }
    }
}
