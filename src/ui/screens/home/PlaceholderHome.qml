import QtQuick
import QtQuick.Layouts
import Loomwell

// Stands in for the home view until the gallery, chat list and settings tabs exist.
Rectangle {
    objectName: "placeholderHome"
    color: Theme.scaffoldBg

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 12

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "auto_stories"
            font.family: "Material Icons"
            font.pixelSize: 56
            color: Theme.primaryGold
        }

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Welcome to Loomwell"
            font.pixelSize: 26
            font.family: Theme.uiFont
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }

        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Your characters, chats and settings will appear here."
            font.pixelSize: 15
            font.family: Theme.uiFont
            color: Theme.textSecondary
        }
    }
}
