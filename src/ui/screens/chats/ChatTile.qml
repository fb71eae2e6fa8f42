import QtQuick
import QtQuick.Layouts
import Loomwell

// One chat of the list: the character's avatar and name, the last message (or "New chat"), up
// to three tags, when it was last active and how many messages it holds. In selection mode a
// check box stands in for the avatar.
LoomwellCard {
    id: tile

    property string characterName
    property string avatarPath
    property string preview
    property var tags: []
    property string time
    property int messageCount: 0
    property bool selecting: false
    property bool selected: false

    signal selectionToggled
    signal editTags

    implicitWidth: 320
    tappable: true
    longPressable: true

    RowLayout {
        width: parent.width
        spacing: 0

        LoomwellCheckBox {
            objectName: "chatCheck"
            Layout.alignment: Qt.AlignVCenter
            visible: tile.selecting
            checkable: false
            padding: 4
            checked: tile.selected
            onClicked: tile.selectionToggled()
        }
        AvatarWidget {
            Layout.alignment: Qt.AlignVCenter
            visible: !tile.selecting
            size: 48
            imagePath: tile.avatarPath
            name: tile.characterName
            cached: true
        }
        Item {
            implicitWidth: tile.selecting ? 8 : 16
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            ThemedText {
                Layout.fillWidth: true
                text: tile.characterName
                font.family: Theme.uiFont
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ThemedText {
                objectName: "chatPreview"
                Layout.fillWidth: true
                text: tile.preview.length > 0 ? tile.preview : "New chat"
                textFormat: Text.PlainText
                font: Theme.bodyMedium
                color: Theme.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            // Up to three tags; more: the first two and "+n".
            Flow {
                Layout.fillWidth: true
                visible: tile.tags.length > 0
                spacing: 4
                Repeater {
                    model: tile.tags.length > 3 ? tile.tags.slice(0, 2) : tile.tags
                    Rectangle {
                        required property var modelData
                        readonly property color tint: modelData.color ? modelData.color : Theme.primaryGold
                        implicitWidth: Math.min(tagLabel.implicitWidth + 16, 160)
                        implicitHeight: tagLabel.implicitHeight + 4
                        radius: height / 2
                        objectName: "chatTagChip"
                        color: Theme.alpha(tint, 0.22)
                        border.width: 1
                        border.color: Theme.alpha(tint, 0.55)
                        ThemedText {
                            id: tagLabel
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, 144)
                            text: modelData.name
                            font.family: Theme.uiFont
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            // Chosen against the chip as drawn: its faint tint over the card.
                            color: Theme.textOnTint(parent.color, tile.color)
                        }
                    }
                }
                Rectangle {
                    objectName: "moreChatTags"
                    visible: tile.tags.length > 3
                    implicitWidth: moreLabel.implicitWidth + 16
                    implicitHeight: moreLabel.implicitHeight + 4
                    radius: height / 2
                    color: Theme.alpha(Theme.elevatedBg, 0.6)
                    ThemedText {
                        id: moreLabel
                        anchors.centerIn: parent
                        text: "+" + (tile.tags.length - 2)
                        font.family: Theme.uiFont
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: Theme.textPrimary
                    }
                }
            }
        }
        Item {
            implicitWidth: 8
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 4

            ThemedText {
                objectName: "chatTime"
                Layout.alignment: Qt.AlignRight
                text: tile.time
                font: Theme.bodySmall
                color: Theme.textTertiary
            }
            Rectangle {
                objectName: "messageCount"
                Layout.alignment: Qt.AlignRight
                visible: tile.messageCount >= 1
                implicitWidth: countLabel.implicitWidth + 14
                implicitHeight: countLabel.implicitHeight + 4
                radius: height / 2
                color: Theme.alpha(Theme.primaryGold, 0.15)
                ThemedText {
                    id: countLabel
                    anchors.centerIn: parent
                    text: tile.messageCount
                    font.family: Theme.uiFont
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Theme.primaryGold
                }
            }
            IconButton {
                objectName: "editChatTags"
                Layout.alignment: Qt.AlignRight
                visible: !tile.selecting
                implicitWidth: 32
                implicitHeight: 32
                iconName: "label_outline"
                iconSize: 18
                iconColor: Theme.textSecondary
                label: "Edit tags"
                onClicked: tile.editTags()
            }
        }
    }
}
