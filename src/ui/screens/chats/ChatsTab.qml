import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The Chats tab: the chats that pass the stored filter, in its order, flat or grouped by
// folder. A row opens its chat; the app bar sorts, groups, filters and reaches the folder and
// tag screens. In selection mode the bar counts the ticked chats and a bottom bar deletes,
// moves or tags them together.
ScreenPage {
    id: screen

    property bool active: false
    readonly property var selection: chatList.selection
    readonly property bool selecting: selection.selecting

    objectName: "chatsScreen"
    title: selecting ? selection.count + " selected" : "Chats"
    canGoBack: selecting
    backIcon: "close"
    backLabel: "Exit selection"
    backAction: selecting ? () => selection.exit() : null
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
            },
            "filter": () => filterSheet.openWith(),
            "tagPicker": () => {
                const ids = chatList.listedChatIds()
                if (ids.length > 0)
                    tagPicker.openFor([ids[0]], false)
            },
            "selection": () => {
                const ids = chatList.listedChatIds()
                selection.enterEmpty()
                selection.selectAll(ids.slice(0, 2))
            },
            "bulkTagPicker": () => tagPicker.openFor(chatList.listedChatIds().slice(0, 3), true),
            "moveDialog": () => moveDialog.openFor(chatList.listedChatIds().slice(0, 2), 0),
            "newFolder": () => folderEditor.openFor(null)
        })

    function editTags(chatId) {
        tagPicker.openFor([chatId], false)
    }

    function deleteSelected() {
        const ids = selection.selectedIds
        App.confirm(actions.deleteTitle(ids.length), "This cannot be undone.", "Delete", () => actions.deleteChats(ids))
    }

    function moveSelected() {
        const ids = selection.selectedIds
        moveDialog.openFor(ids, chatList.sharedFolderOf(ids))
    }

    actions: [
        IconButton {
            objectName: "chatSearchButton"
            iconName: "search"
            label: "Search messages"
            visible: !screen.selecting
            onClicked: Navigation.pushNamed("chatSearch")
        },
        IconButton {
            id: sortButton
            objectName: "chatSortButton"
            iconName: "sort"
            label: "Sort"
            visible: !screen.selecting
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
            objectName: "chatFilterButton"
            iconName: "filter_list"
            label: "Filter"
            visible: !screen.selecting
            enabled: chatList.filterReady
            onClicked: filterSheet.openWith()
        },
        IconButton {
            id: moreButton
            objectName: "chatMoreButton"
            iconName: "more_vert"
            label: "More"
            visible: !screen.selecting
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
                LoomwellMenuItem {
                    objectName: "selectChats"
                    text: "Select chats"
                    iconName: "checklist"
                    onTriggered: screen.selection.enterEmpty()
                }
            }
        },
        IconButton {
            objectName: "selectAllButton"
            iconName: "select_all"
            label: "Select all"
            visible: screen.selecting
            onClicked: screen.selection.selectAll(chatList.listedChatIds())
        },
        IconButton {
            id: selectionMoreButton
            objectName: "selectionMoreButton"
            iconName: "more_vert"
            label: "More"
            visible: screen.selecting
            onClicked: selectionMenu.popup(selectionMoreButton, 0, selectionMoreButton.height)

            LoomwellMenu {
                id: selectionMenu
                LoomwellMenuItem {
                    objectName: "invertSelection"
                    text: "Invert selection"
                    onTriggered: screen.selection.invert(chatList.listedChatIds())
                }
            }
        }
    ]

    ChatSelectionActions {
        id: actions
        onNotice: (text, tone) => App.notices.showInTone(text, tone, 4000)
    }

    ChatFilterSheet {
        id: filterSheet
        chatList: chatList
    }

    ChatTagPickerDialog {
        id: tagPicker
        onSaved: if (tagPicker.bulk)
                     actions.reportTagged()
    }

    ChatMoveToFolderDialog {
        id: moveDialog
        onMoved: count => actions.reportMoved(count)
    }

    FolderEditDialog {
        id: folderEditor
        onFinished: result => {
                        if (result > 0)
                            chatList.setFolderFilter("folder:" + result)
                    }
    }

    TagEditDialog {
        id: tagEditor
    }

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

    // Chat files opened with the app from outside: each asks for its character here.
    function takeOpenedChatFiles() {
        const files = App.openedFiles.takeChatFiles()
        if (files.length > 0)
            importer.openFiles(files)
    }
    Component.onCompleted: takeOpenedChatFiles()
    Connections {
        target: App.openedFiles
        function onChatFilesWaiting() {
            screen.takeOpenedChatFiles()
        }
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
            visible: importer.busy || deleteProgress.shown
        }

        // A bulk delete of many chats: shown only when it takes more than a moment.
        Timer {
            id: deleteProgress
            property bool shown: false
            interval: 300
            running: actions.deleting
            onRunningChanged: if (!running)
                                  shown = false
            onTriggered: shown = true
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // The folder filter: every chat, the unfiled ones, or one folder's.
            PillRow {
                objectName: "folderPills"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: !screen.selecting
                model: chatList.foldersLoaded ? [{
                                                     "filter": "all",
                                                     "name": "All"
                                                 }, {
                                                     "filter": "unfiled",
                                                     "name": "Unfiled"
                                                 }].concat(chatList.folders.map(f => ({
                                                                                          "filter": "folder:" + f.folderId,
                                                                                          "name": f.name
                                                                                      }))).concat([{
                                                                                                       "filter": "",
                                                                                                       "name": "New folder"
                                                                                                   }]) : []
                delegate: LoomwellChip {
                    required property var modelData
                    readonly property bool adds: modelData.filter === ""
                    objectName: adds ? "newFolderPill" : "folderPill_" + modelData.name
                    y: (ListView.view.height - height) / 2
                    text: modelData.name
                    iconName: adds ? "add" : ""
                    tappable: true
                    selected: !adds && chatList.folderFilter === modelData.filter
                    onTapped: adds ? folderEditor.openFor(null) : chatList.setFolderFilter(modelData.filter)
                }
            }

            // The tags a chat must carry, each toggled by its chip.
            PillRow {
                objectName: "tagPills"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: !screen.selecting
                model: chatList.tagsLoaded ? chatList.allTags.concat([{
                                                                          "tagId": 0,
                                                                          "name": "Add tag"
                                                                      }]) : []
                delegate: LoomwellChip {
                    required property var modelData
                    readonly property bool adds: modelData.tagId === 0
                    objectName: adds ? "addTagPill" : "tagPill_" + modelData.name
                    y: (ListView.view.height - height) / 2
                    text: modelData.name
                    iconName: adds ? "add" : "label"
                    tappable: true
                    selected: !adds && chatList.requiredTagIds.indexOf(modelData.tagId) >= 0
                    onTapped: adds ? tagEditor.openFor(null) : chatList.toggleTagFilter(modelData.tagId)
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
                    section.delegate: ThemedText {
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
                        required property var folderId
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
                        selecting: screen.selecting
                        // Names the revision so the tick follows every change of the selection.
                        selected: screen.selection.revision >= 0 && screen.selection.isSelected(chatId)
                        onTapped: {
                            if (screen.selecting)
                                screen.selection.toggle(chatId)
                            else
                                Navigation.pushNamed("chat", {
                                                         "chatId": chatId
                                                     })
                        }
                        onLongPressed: {
                            if (screen.selecting)
                                screen.selection.toggle(chatId)
                            else
                                screen.selection.enter(chatId)
                        }
                        onSelectionToggled: screen.selection.toggle(chatId)
                        onEditTags: screen.editTags(chatId)
                    }
                }
            }

            SelectionBottomBar {
                objectName: "selectionBottomBar"
                Layout.fillWidth: true
                visible: screen.selecting
                hasSelection: screen.selection.count > 0
                onDeleteRequested: screen.deleteSelected()
                onMoveRequested: screen.moveSelected()
                onTagsRequested: tagPicker.openFor(screen.selection.selectedIds, true)
            }
        }
    }
}
