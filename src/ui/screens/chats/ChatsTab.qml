import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The Chats tab: the chats that pass the stored filter, in its order, flat or grouped by
// folder. A row opens its chat; the app bar sorts, groups and reaches the folder and tag
// screens.
ScreenPage {
    id: screen

    property bool active: false

    objectName: "chatsScreen"
    title: "Chats"
    canGoBack: false
    viewModel: ChatListModel {
        id: chatList
    }
    loadingPlaceholder: Item {
        ProgressRing {
            anchors.centerIn: parent
        }
    }
    surfaces: ({
            "sort": () => sortMenu.popup(sortButton, 0, sortButton.height),
            "more": () => moreMenu.popup(moreButton, 0, moreButton.height),
            "characterPicker": () => {
                importer.loadCharacters()
                characterPicker.openForFile()
            }
        })

    actions: [
        IconButton {
            id: sortButton
            objectName: "chatSortButton"
            iconName: "sort"
            label: "Sort"
            enabled: chatList.filterReady
            onClicked: sortMenu.popup(sortButton, 0, sortButton.height)

            LoomwellMenu {
                id: sortMenu
                LoomwellMenuItem {
                    text: "SORT BY"
                    enabled: false
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    font.letterSpacing: 0.8
                }
                Repeater {
                    model: 5
                    LoomwellMenuItem {
                        required property int index
                        objectName: "sortMode_" + index
                        text: chatList.sortModeLabel(index)
                        iconName: chatList.sortMode === index ? "check" : ""
                        keepIconSpace: true
                        selected: chatList.sortMode === index
                        onTriggered: chatList.setSortMode(index)
                    }
                }
                MenuSeparator {}
                LoomwellMenuItem {
                    objectName: "groupByFolder"
                    text: "Group by folder"
                    iconName: chatList.groupByFolder ? "check_box" : "check_box_outline_blank"
                    selected: chatList.groupByFolder
                    onTriggered: chatList.toggleGroupByFolder()
                }
            }
        },
        IconButton {
            id: moreButton
            objectName: "chatMoreButton"
            iconName: "more_vert"
            label: "More"
            onClicked: moreMenu.popup(moreButton, 0, moreButton.height)

            LoomwellMenu {
                id: moreMenu
                LoomwellMenuItem {
                    objectName: "importChat"
                    text: "Import chat"
                    iconName: "file_download"
                    enabled: !importer.busy
                    onTriggered: importer.start()
                }
                LoomwellMenuItem {
                    text: "Manage folders"
                    iconName: "folder_open"
                    onTriggered: Navigation.pushNamed("folderManage")
                }
                LoomwellMenuItem {
                    text: "Manage tags"
                    iconName: "label_outline"
                    onTriggered: Navigation.pushNamed("tagManage")
                }
            }
        }
    ]

    ChatImportModel {
        id: importer
        onCharacterWanted: characterPicker.openForFile()
        onImported: chatId => Navigation.pushNamed("chat", {
                                                        "chatId": chatId
                                                    })
        onNotice: (text, tone) => App.notices.showInTone(text, tone, 4000)
    }

    CharacterPickerDialog {
        id: characterPicker
        importer: importer
    }

    Item {
        anchors.fill: parent

        // A long import: the chat is written on the database's worker while this turns.
        ProgressRing {
            objectName: "importProgress"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: 8
            z: 2
            visible: importer.busy
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // The folder filter: every chat, the unfiled ones, or one folder's.
            PillRow {
                objectName: "folderPills"
                Layout.fillWidth: true
                Layout.topMargin: 8
                model: [{
                        "filter": "all",
                        "name": "All"
                    }, {
                        "filter": "unfiled",
                        "name": "Unfiled"
                    }].concat(chatList.folders.map(f => ({
                                                             "filter": "folder:" + f.folderId,
                                                             "name": f.name
                                                         })))
                delegate: LoomwellChip {
                    required property var modelData
                    objectName: "folderPill_" + modelData.name
                    y: (ListView.view.height - height) / 2
                    text: modelData.name
                    tappable: true
                    selected: chatList.folderFilter === modelData.filter
                    onTapped: chatList.setFolderFilter(modelData.filter)
                }
            }

            // The tags a chat must carry, each toggled by its chip.
            PillRow {
                objectName: "tagPills"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: chatList.allTags.length > 0
                model: chatList.allTags
                delegate: LoomwellChip {
                    required property var modelData
                    objectName: "tagPill_" + modelData.name
                    y: (ListView.view.height - height) / 2
                    text: modelData.name
                    iconName: "label"
                    tappable: true
                    selected: chatList.requiredTagIds.indexOf(modelData.tagId) >= 0
                    onTapped: chatList.toggleTagFilter(modelData.tagId)
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                EmptyStateWidget {
                    objectName: "chatsEmpty"
                    anchors.fill: parent
                    visible: chatList.empty
                    iconName: chatList.emptyState.icon
                    title: chatList.emptyState.title
                    subtitle: chatList.emptyState.subtitle
                }

                ListView {
                    id: list
                    objectName: "chatList"
                    anchors.fill: parent
                    visible: !chatList.empty
                    clip: true
                    spacing: 8
                    topMargin: 8
                    bottomMargin: 8
                    boundsBehavior: Flickable.DragOverBounds
                    model: chatList.chats
                    reuseItems: true
                    ScrollBar.vertical: ScrollBar {}

                    section.property: chatList.groupByFolder ? "section" : ""
                    section.delegate: Text {
                        required property string section
                        x: 16
                        width: ListView.view.width - 32
                        topPadding: 16
                        bottomPadding: 4
                        text: section
                        font.family: Theme.uiFont
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        font.letterSpacing: 0.6
                        color: Theme.textSecondary
                        elide: Text.ElideRight
                    }

                    delegate: ChatTile {
                        required property var chatId
                        required property string title
                        required property string section
                        required characterName
                        required avatarPath
                        required preview
                        required tags
                        required time
                        required messageCount
                        objectName: "chat_" + chatId
                        x: 16
                        width: ListView.view.width - 32
                        onTapped: Navigation.pushNamed("chat", {
                                                           "chatId": chatId
                                                       })
                    }
                }
            }
        }
    }
}
