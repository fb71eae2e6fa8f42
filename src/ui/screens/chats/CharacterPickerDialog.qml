import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Which character an imported chat belongs to: every character by name, the one the file names
// first and marked "Best match", narrowed by a search on the name. "Cancel" (or dismissing it)
// ends the import.
Dialog {
    id: picker

    required property var importer
    property bool chosen: false

    function openForFile() {
        chosen = false
        importer.query = ""
        open()
    }

    objectName: "characterPicker"
    title: "Select Character"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 360, 440)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16
    onClosed: if (!chosen) importer.cancel()

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }

    background: Rectangle {
        radius: 16
        color: Theme.surfaceBg
    }

    header: ThemedText {
        text: picker.title
        textStyle: "headlineMedium"
        leftPadding: 24
        rightPadding: 24
        topPadding: 20
    }

    contentItem: ColumnLayout {
        spacing: 12

        ThemedText {
            Layout.fillWidth: true
            text: "This chat was with " + picker.importer.fileCharacterName
            textStyle: "bodyMedium"
            color: Theme.textSecondary
            wrapMode: Text.WordWrap
        }

        LoomwellTextField {
            objectName: "pickerSearch"
            Layout.fillWidth: true
            hint: "Search characters..."
            text: picker.importer.query
            autofocus: true
            onEdited: text => picker.importer.query = text
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: 120
            visible: picker.importer.charactersLoading
            ProgressRing {
                anchors.centerIn: parent
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: picker.importer.charactersFailed
            ThemedText {
                Layout.alignment: Qt.AlignHCenter
                text: "Failed to load characters"
                color: Theme.error
            }
            LoomwellButton {
                Layout.alignment: Qt.AlignHCenter
                variant: "text"
                text: "Retry"
                onClicked: picker.importer.loadCharacters()
            }
        }

        ThemedText {
            objectName: "noCharacters"
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            visible: !picker.importer.charactersLoading && !picker.importer.charactersFailed
                     && picker.importer.characters.length === 0
            text: picker.importer.query.trim().length > 0 ? "No characters match your search."
                                                          : "No characters found.\nImport a character first."
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Theme.textSecondary
        }

        ListView {
            id: list
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, 400)
            visible: !picker.importer.charactersLoading && picker.importer.characters.length > 0
            clip: true
            model: picker.importer.characters
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                required property var modelData
                objectName: "pick_" + modelData.name
                width: ListView.view.width
                contentItem: RowLayout {
                    spacing: 12
                    AvatarWidget {
                        size: 32
                        imagePath: modelData.avatarPath
                        name: modelData.name
                    }
                    ThemedText {
                        Layout.fillWidth: true
                        text: modelData.name
                        font: Theme.bodyLarge
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        visible: modelData.bestMatch
                        implicitWidth: bestLabel.implicitWidth + 12
                        implicitHeight: bestLabel.implicitHeight + 4
                        radius: height / 2
                        color: Theme.alpha(Theme.primaryGold, 0.15)
                        ThemedText {
                            id: bestLabel
                            anchors.centerIn: parent
                            text: "Best match"
                            font.family: Theme.uiFont
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: Theme.primaryGold
                        }
                    }
                }
                background: Rectangle {
                    radius: 8
                    color: parent.hovered ? Theme.alpha(Theme.primaryGold, 0.08) : "transparent"
                }
                onClicked: {
                    picker.chosen = true
                    picker.close()
                    picker.importer.choose(modelData.characterId)
                }
            }
        }
    }

    footer: RowLayout {
        LoomwellButton {
            Layout.alignment: Qt.AlignRight
            Layout.rightMargin: 16
            Layout.bottomMargin: 12
            objectName: "pickerCancel"
            variant: "text"
            text: "Cancel"
            onClicked: picker.close()
        }
    }
}
