import QtQuick
import QtQuick.Layouts
import Loomwell

// A few words about a built-in preset and a link to its author's page.
LoomwellCard {
    id: card

    property string iconName
    property string title
    property string text
    property string linkText
    property string url

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            spacing: 8
            MaterialIcon {
                name: card.iconName
                size: 22
                color: Theme.primaryGold
            }
            ThemedText {
                Layout.fillWidth: true
                text: card.title
                textStyle: "titleSmall"
            }
        }

        ThemedText {
            Layout.fillWidth: true
            text: card.text
            textStyle: "bodySmall"
            lineHeight: 1.4
            wrapMode: Text.WordWrap
        }

        ThemedText {
            objectName: "presetLink"
            text: card.linkText
            font: Theme.labelLarge
            color: Theme.primaryGold
            Accessible.role: Accessible.Link
            Accessible.name: card.linkText
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                // A page the desktop cannot open is ignored.
                onClicked: Qt.openUrlExternally(card.url)
            }
        }
    }
}
