import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The user's tags in their colours. A card edits its tag's name and colour; its bin deletes it
// after asking, taking it off every chat; "+" creates one.
ScreenPage {
    id: screen

    property var route

    function askToDelete(tagId, name) {
        App.confirm("Delete tag?", "Delete \"" + name + "\"? This tag will be removed from every chat it is assigned to. This cannot be undone.", "Delete", yes => {
            if (yes)
                tags.remove(tagId)
        })
    }

    objectName: "tagManageScreen"
    title: "Manage tags"
    viewModel: TagManageModel {
        id: tags
    }
    loadingPlaceholder: Item {
        ProgressRing {
            anchors.centerIn: parent
        }
    }
    surfaces: ({
            "newTag": () => editDialog.openFor(null),
            "editTag": () => {
                const card = list.itemAtIndex(0)
                editDialog.openFor(card ? {
                        "tagId": card.tagId,
                        "name": card.name,
                        "color": card.tagColor
                    } : null)
            }
        })

    EmptyStateWidget {
        objectName: "tagsEmpty"
        anchors.fill: parent
        visible: tags.empty
        iconName: "label"
        title: "No tags yet"
        subtitle: "Create your first tag with the + button to start labelling your chats."
    }

    ListView {
        id: list
        objectName: "tagList"
        anchors.fill: parent
        visible: !tags.empty
        clip: true
        spacing: 8
        topMargin: 16
        bottomMargin: 80
        model: tags.tags
        ScrollBar.vertical: ScrollBar {}

        delegate: LoomwellCard {
            id: card
            required property var tagId
            required property string name
            required property string tagColor
            objectName: "tagCard_" + name
            x: 16
            width: ListView.view.width - 32
            padding: 0
            tappable: true
            onTapped: editDialog.openFor({
                    "tagId": tagId,
                    "name": name,
                    "color": tagColor
                })

            SettingTile {
                width: parent.width
                title: card.name
                leading: Rectangle {
                    objectName: "tagDot"
                    width: 24
                    height: 24
                    radius: 12
                    // A tag without colour is drawn in the theme's.
                    color: card.tagColor !== "" ? card.tagColor : Theme.primaryGold
                    border.width: 1
                    border.color: Theme.alpha(Theme.textPrimary, 0.25)
                }
                trailing: IconButton {
                    objectName: "deleteTag_" + card.name
                    iconName: "delete_outline"
                    iconColor: Theme.textTertiary
                    label: "Delete tag"
                    onClicked: screen.askToDelete(card.tagId, card.name)
                }
            }
        }
    }

    FloatingAddButton {
        objectName: "addTag"
        label: "New tag"
        onClicked: editDialog.openFor(null)
    }

    TagEditDialog {
        id: editDialog
    }
}
