import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The user's folders with the number of chats in each. A card renames its folder; its bin
// deletes it after asking, leaving its chats unfiled; "+" creates one.
ScreenPage {
    id: screen

    property var route

    function askToDelete(folderId, name) {
        App.confirm("Delete folder?", "Delete \"" + name + "\"? Chats will be moved to Unfiled. This cannot be undone.", "Delete", yes => {
            if (yes)
                folders.remove(folderId)
        })
    }

    objectName: "folderManageScreen"
    title: "Manage Folders"
    viewModel: FolderManageModel {
        id: folders
    }
    loadingPlaceholder: Item {
        ProgressRing {
            anchors.centerIn: parent
        }
    }
    surfaces: ({
            "newFolder": () => editDialog.openFor(null),
            "renameFolder": () => {
                const card = list.itemAtIndex(0)
                editDialog.openFor(card ? {
                        "folderId": card.folderId,
                        "name": card.name
                    } : null)
            }
        })

    EmptyStateWidget {
        objectName: "foldersEmpty"
        anchors.fill: parent
        visible: folders.empty
        iconName: "folder"
        title: "No folders yet"
        subtitle: "Tap the + button below to create your first folder and start organising your chats."
    }

    ListView {
        id: list
        objectName: "folderList"
        anchors.fill: parent
        visible: !folders.empty
        clip: true
        spacing: 8
        topMargin: 16
        bottomMargin: 80
        model: folders.folders
        ScrollBar.vertical: ScrollBar {}

        delegate: LoomwellCard {
            id: card
            required property var folderId
            required property string name
            required property var chatCount
            required property string countText
            objectName: "folderCard_" + name
            x: 16
            width: ListView.view.width - 32
            padding: 0
            tappable: true
            onTapped: editDialog.openFor({
                    "folderId": folderId,
                    "name": name
                })

            SettingTile {
                width: parent.width
                iconName: "folder"
                title: card.name
                subtitle: card.countText
                subtitleLines: 1
                trailing: IconButton {
                    objectName: "deleteFolder_" + card.name
                    iconName: "delete_outline"
                    iconColor: Theme.textTertiary
                    label: "Delete folder"
                    onClicked: screen.askToDelete(card.folderId, card.name)
                }
            }
        }
    }

    FloatingAddButton {
        objectName: "addFolder"
        label: "New folder"
        onClicked: editDialog.openFor(null)
    }

    FolderEditDialog {
        id: editDialog
    }
}
