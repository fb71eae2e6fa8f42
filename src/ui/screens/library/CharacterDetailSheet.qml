import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// A character's sheet: the whole card read-only (avatar, name, tags, creator notes, texts,
// lorebooks) and its actions: delete, edit, start a chat. It opens at half the window and
// drags between 30 % and 85 %.
BottomSheet {
    id: sheet

    property bool allTags: false
    readonly property int tagLimit: 8

    function openFor(characterId) {
        allTags = false
        heightRatio = 0.5
        detail.characterId = characterId
        burst.replay()
        open()
    }

    function askToDelete() {
        const name = detail.name
        App.confirm("Delete character?", "This will permanently delete \"" + name + "\" and cannot be undone.", "Delete", yes => {
            if (yes)
                detail.remove()
        })
    }

    objectName: "characterSheet"
    cornerRadius: 20
    heightRatio: 0.5
    minHeightRatio: 0.3
    maxHeightRatio: 0.85

    CharacterDetailModel {
        id: detail
        onChatStarted: chatId => {
            sheet.close()
            Navigation.pushNamed("chat", {
                                     "chatId": chatId
                                 })
        }
        onRemoved: sheet.close()
        onNotice: (text, tone) => App.notices.showInTone(text, tone, 4000)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flickable {
            id: flick
            objectName: "characterSheetBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: body.implicitHeight + 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                x: 24
                width: flick.width - 48
                spacing: 12

                Item {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 200
                    implicitHeight: 200

                    StardustBurstLayer {
                        id: burst
                        anchors.fill: parent
                    }
                    AvatarWidget {
                        anchors.centerIn: parent
                        size: 120
                        imagePath: detail.avatarPath
                        name: detail.name
                    }
                }

                ThemedText {
                    objectName: "characterName"
                    Layout.fillWidth: true
                    text: detail.name
                    font.family: Theme.uiFont
                    font.pixelSize: 22
                    font.weight: Font.Bold
                    color: Theme.primaryGold
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }

                // The chips' width on one line, so that the wrap can be centred.
                Row {
                    id: tagLine
                    visible: false
                    spacing: 6
                    Repeater {
                        model: tagFlow.shown
                        TagChip {
                            required property string modelData
                            text: modelData
                            textSize: 12
                        }
                    }
                }

                Flow {
                    id: tagFlow
                    readonly property var shown: sheet.allTags ? detail.tags : detail.tags.slice(0, sheet.tagLimit)
                    objectName: "characterTags"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(tagLine.implicitWidth, body.width)
                    visible: detail.tags.length > 0
                    spacing: 6
                    Repeater {
                        model: tagFlow.shown
                        TagChip {
                            required property string modelData
                            text: modelData
                            textSize: 12
                        }
                    }
                }

                LoomwellButton {
                    objectName: "toggleTags"
                    Layout.alignment: Qt.AlignHCenter
                    visible: detail.tags.length > sheet.tagLimit
                    variant: "text"
                    text: sheet.allTags ? "Show less" : "+" + (detail.tags.length - sheet.tagLimit) + " more"
                    onClicked: sheet.allTags = !sheet.allTags
                }

                DetailSection {
                    objectName: "section_Creator Notes"
                    visible: detail.creatorNotes.length > 0
                    title: "Creator Notes"

                    ChatMarkdown {
                        width: parent.width
                        text: detail.creatorNotes
                    }
                }

                Repeater {
                    model: detail.sections
                    DetailSection {
                        required property var modelData
                        objectName: "section_" + modelData.title
                        title: modelData.title

                        TextEdit {
                            width: parent.width
                            text: modelData.text
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font.family: Theme.uiFont
                            font.pixelSize: 14
                            color: Theme.textPrimary
                            selectionColor: Theme.alpha(Theme.primaryGold, 0.4)
                        }
                    }
                }

                ColumnLayout {
                    objectName: "characterLorebooks"
                    Layout.fillWidth: true
                    visible: detail.lorebooks.length > 0
                    spacing: 6

                    ThemedText {
                        text: "Lorebooks"
                        font.family: Theme.uiFont
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.5
                        color: Theme.textTertiary
                    }
                    Repeater {
                        model: detail.lorebooks
                        Rectangle {
                            required property var modelData
                            Layout.fillWidth: true
                            implicitHeight: 44
                            radius: 8
                            color: Theme.cardBg
                            border.width: 0.5
                            border.color: Theme.border

                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                spacing: 10
                                MaterialIcon {
                                    name: "menu_book"
                                    size: 18
                                    color: Theme.primaryGold
                                }
                                ThemedText {
                                    Layout.fillWidth: true
                                    text: modelData.name
                                    font.family: Theme.uiFont
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                    color: Theme.textPrimary
                                    elide: Text.ElideRight
                                }
                                ThemedText {
                                    text: detail.entryCountText(modelData.entryCount)
                                    font: Theme.bodySmall
                                    color: Theme.textTertiary
                                }
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.divider
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            spacing: 8

            LoomwellButton {
                objectName: "deleteCharacter"
                variant: "text"
                iconName: "delete_outline"
                text: "Delete"
                textColor: Theme.error
                actionEnabled: !detail.busy
                onClicked: sheet.askToDelete()
            }
            LoomwellButton {
                objectName: "editCharacter"
                variant: "text"
                iconName: "edit"
                text: "Edit"
                textColor: Theme.textSecondary
                onClicked: {
                    const id = detail.characterId
                    sheet.close()
                    Navigation.pushNamed("characterEdit", {
                                             "id": id
                                         })
                }
            }
            Item {
                Layout.fillWidth: true
            }
            LoomwellButton {
                objectName: "startChat"
                variant: "gold"
                iconName: "chat_bubble_outline"
                text: "Start Chat"
                loading: detail.busy
                onClicked: detail.startChat()
            }
        }
    }
}
