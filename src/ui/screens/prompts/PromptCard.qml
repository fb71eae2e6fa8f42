import QtQuick
import QtQuick.Layouts
import Loomwell

// One prompt of the list: its kind, name (starred when it is the default), the start of its
// text, and a menu to make it the default, edit it or, for the user's own, delete it.
LoomwellCard {
    id: card

    required property var promptId
    required property string name
    required property string type
    required property bool isDefault
    required property string preview
    required property bool deletable
    required property string editRoute

    signal editRequested
    signal defaultRequested
    signal deleteRequested

    objectName: "prompt_" + name
    tappable: true
    padding: 12
    onTapped: card.editRequested()

    RowLayout {
        width: parent.width
        spacing: 12

        PromptTypeBadge {
            Layout.alignment: Qt.AlignTop
            type: card.type
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                ThemedText {
                    Layout.fillWidth: true
                    text: card.name
                    textStyle: "titleSmall"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                MaterialIcon {
                    objectName: "defaultStar"
                    visible: card.isDefault
                    name: "star"
                    size: 18
                    color: Theme.primaryGold
                }
            }

            ThemedText {
                Layout.fillWidth: true
                visible: text !== ""
                text: card.preview
                textStyle: "bodySmall"
                color: Theme.textTertiary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        IconButton {
            objectName: "promptMenu"
            Layout.alignment: Qt.AlignTop
            iconName: "more_vert"
            iconSize: 22
            iconColor: Theme.textTertiary
            label: "Prompt actions"
            onClicked: menu.popup()

            LoomwellMenu {
                id: menu
                objectName: "promptMenuPopup"
                LoomwellMenuItem {
                    objectName: "menuSetDefault"
                    text: "Set as Default"
                    iconName: "star_outline"
                    onTriggered: card.defaultRequested()
                }
                LoomwellMenuItem {
                    objectName: "menuEdit"
                    text: "Edit"
                    iconName: "edit"
                    onTriggered: card.editRequested()
                }
                LoomwellMenuItem {
                    objectName: "menuDelete"
                    text: "Delete"
                    iconName: "delete_outline"
                    destructive: true
                    visible: card.deletable
                    height: visible ? implicitHeight : 0
                    onTriggered: card.deleteRequested()
                }
            }
        }
    }
}
