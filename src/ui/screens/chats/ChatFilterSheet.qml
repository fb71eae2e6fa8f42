import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Chooses the folder and the tags the chat list shows. Choices here change nothing until
// "Apply" (or "Reset") is pressed. openWith() starts from the list's current filter.
BottomSheet {
    id: sheet

    required property var chatList
    property string chosenFolder: "all"
    property var chosenTags: []

    function openWith() {
        chosenFolder = chatList.folderFilter
        chosenTags = chatList.requiredTagIds.slice()
        open()
    }

    function toggleTag(tagId) {
        const tags = chosenTags.slice()
        const at = tags.indexOf(tagId)
        if (at >= 0)
            tags.splice(at, 1)
        else
            tags.push(tagId)
        chosenTags = tags
    }

    objectName: "chatFilterSheet"
    title: "Filter"

    Flickable {
        width: parent.width
        height: Math.min(contentHeight, sheet.availableBodyHeight)
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 8

            ThemedText {
                text: "Folder"
                textStyle: "titleSmall"
            }
            ProgressRing {
                Layout.alignment: Qt.AlignHCenter
                visible: !sheet.chatList.foldersLoaded && sheet.chatList.foldersError.length === 0
            }
            ThemedText {
                Layout.fillWidth: true
                visible: sheet.chatList.foldersError.length > 0
                text: sheet.chatList.foldersError
                textStyle: "bodyMedium"
                color: Theme.error
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: sheet.chatList.foldersLoaded ? [{
                                                          "filter": "all",
                                                          "name": "All chats"
                                                      }, {
                                                          "filter": "unfiled",
                                                          "name": "Unfiled"
                                                      }].concat(sheet.chatList.folders.map(f => ({
                                                                                                     "filter": "folder:" + f.folderId,
                                                                                                     "name": f.name
                                                                                                 }))) : []
                LoomwellRadioRow {
                    required property var modelData
                    objectName: "filterFolder_" + modelData.name
                    Layout.fillWidth: true
                    text: modelData.name
                    checked: sheet.chosenFolder === modelData.filter
                    onChosen: sheet.chosenFolder = modelData.filter
                }
            }

            ThemedText {
                Layout.topMargin: 8
                text: "Tags"
                textStyle: "titleSmall"
            }
            ThemedText {
                text: "All of:"
                textStyle: "bodySmall"
                color: Theme.textSecondary
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: 32
                visible: !sheet.chatList.tagsLoaded && !sheet.chatList.tagsFailed
            }
            ThemedText {
                Layout.fillWidth: true
                visible: sheet.chatList.tagsFailed
                text: "Failed to load tags."
                textStyle: "bodyMedium"
                color: Theme.error
            }
            ThemedText {
                objectName: "filterNoTags"
                Layout.fillWidth: true
                visible: sheet.chatList.tagsLoaded && sheet.chatList.allTags.length === 0
                text: "No tags yet. Create one from Manage tags."
                textStyle: "bodyMedium"
                color: Theme.textSecondary
                wrapMode: Text.WordWrap
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: sheet.chatList.allTags
                    LoomwellChip {
                        required property var modelData
                        objectName: "filterTag_" + modelData.name
                        text: modelData.name
                        tappable: true
                        selected: sheet.chosenTags.indexOf(modelData.tagId) >= 0
                        onTapped: sheet.toggleTag(modelData.tagId)
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 16
                spacing: 12
                LoomwellButton {
                    objectName: "filterReset"
                    Layout.fillWidth: true
                    text: "Reset"
                    variant: "secondary"
                    onClicked: {
                        sheet.chatList.applyFilter("all", [])
                        sheet.close()
                    }
                }
                LoomwellButton {
                    objectName: "filterApply"
                    Layout.fillWidth: true
                    text: "Apply"
                    onClicked: {
                        sheet.chatList.applyFilter(sheet.chosenFolder, sheet.chosenTags)
                        sheet.close()
                    }
                }
            }
        }
    }
}
