import QtQuick
import QtQuick.Layouts
import Loomwell

// One titled part of the prompt inspector, in a card.
LoomwellCard {
    id: section

    property string title
    property string iconName
    default property alias body: column.data

    Layout.fillWidth: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MaterialIcon {
                name: section.iconName
                size: 18
                color: Theme.primaryGold
            }
            ThemedText {
                Layout.fillWidth: true
                text: section.title
                textStyle: "titleSmall"
                color: Theme.textPrimary
            }
        }
    }
}
