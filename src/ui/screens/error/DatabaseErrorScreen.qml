import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Shown instead of the app when the database file cannot be opened: names the file and the
// problem, and promises (truthfully) that the file was left alone.
Rectangle {
    objectName: "databaseErrorScreen"
    color: Theme.scaffoldBg

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 380)
        spacing: 16

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "error_outline"
            font.family: "Material Icons"
            font.pixelSize: 56
            color: Theme.error
        }

        ThemedText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Loomwell can't open its database"
            font.pixelSize: 22
            font.family: Theme.uiFont
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }

        ThemedText {
            objectName: "databaseProblem"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: App.databaseProblem
            font.pixelSize: 15
            font.family: Theme.uiFont
            color: Theme.textSecondary
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: pathText.implicitHeight + 24
            radius: 12
            color: Theme.cardBg
            border.width: 0.5
            border.color: Theme.border

            TextEdit {
                id: pathText
                objectName: "databasePath"
                anchors.fill: parent
                anchors.margins: 12
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                text: App.databasePath
                font.family: "monospace"
                font.pixelSize: 13
                color: Theme.textPrimary
                selectionColor: Theme.primaryGold
            }
        }

        ThemedText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Loomwell has not changed this file. Move it aside or restore a backup, then try again."
            font.pixelSize: 13
            font.family: Theme.uiFont
            color: Theme.textTertiary
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12

            Button {
                text: "Quit"
                flat: true
                onClicked: App.quit()
                contentItem: ThemedText {
                    text: parent.text
                    font.pixelSize: 15
                    font.family: Theme.uiFont
                    color: Theme.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 112
                    implicitHeight: 44
                    radius: 12
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.border
                }
            }

            Button {
                text: "Try Again"
                onClicked: App.retryOpeningDatabase()
                contentItem: ThemedText {
                    text: parent.text
                    font.pixelSize: 15
                    font.family: Theme.uiFont
                    font.weight: Font.DemiBold
                    color: Theme.scaffoldBg
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 112
                    implicitHeight: 44
                    radius: 12
                    color: Theme.primaryGold
                }
            }
        }
    }
}
