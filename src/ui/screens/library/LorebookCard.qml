import QtQuick
import QtQuick.Layouts
import Loomwell

// One lorebook in the list: its name (with a globe when global), description and figures, and
// a menu to edit its settings or delete it. Tapping opens the lorebook.
LoomwellCard {
    id: card

    required property var lorebookId
    required property string name
    required property string description
    required property bool isGlobal
    required property var scanDepth
    required property var tokenBudget
    required property string entryCountText

    signal editRequested
    signal deleteRequested

    objectName: "lorebook_" + name
    tappable: true
    padding: 0
    onTapped: Navigation.pushNamed("lorebookDetail", {
                                       "lorebookId": card.lorebookId
                                   })

    RowLayout {
        width: parent.width
        spacing: 4

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 6

            // The name as wide as it is, so the globe follows it; narrower only to elide.
            Item {
                Layout.fillWidth: true
                implicitHeight: nameText.implicitHeight

                ThemedText {
                    id: nameText
                    width: Math.max(0, Math.min(implicitWidth, parent.width - (card.isGlobal ? 24 : 0)))
                    text: card.name
                    textStyle: "titleMedium"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                MaterialIcon {
                    objectName: "globalIcon"
                    x: nameText.width + 6
                    anchors.verticalCenter: nameText.verticalCenter
                    visible: card.isGlobal
                    name: "public"
                    size: 18
                    color: Theme.alpha(Theme.primaryGold, 0.8)
                }
            }

            ThemedText {
                Layout.fillWidth: true
                visible: card.description !== ""
                text: card.description
                textStyle: "bodySmall"
                elide: Text.ElideRight
                maximumLineCount: 1
            }

            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 2
                spacing: 6

                LorebookStatChip {
                    objectName: "entryCountChip"
                    text: card.entryCountText
                }
                LorebookStatChip {
                    text: "Depth " + card.scanDepth
                }
                LorebookStatChip {
                    text: card.tokenBudget + " tok"
                }
            }
        }

        IconButton {
            objectName: "lorebookMenu"
            Layout.alignment: Qt.AlignVCenter
            iconName: "more_vert"
            iconSize: 22
            iconColor: Theme.textTertiary
            label: "Lorebook actions"
            onClicked: menu.popup()

            LoomwellMenu {
                id: menu
                LoomwellMenuItem {
                    objectName: "menuEditSettings"
                    text: "Edit Settings"
                    iconName: "edit"
                    onTriggered: card.editRequested()
                }
                LoomwellMenuItem {
                    objectName: "menuDelete"
                    text: "Delete"
                    iconName: "delete_outline"
                    destructive: true
                    onTriggered: card.deleteRequested()
                }
            }
        }
    }
}
