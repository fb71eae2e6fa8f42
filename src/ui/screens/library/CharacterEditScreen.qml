import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Creates a character by hand, or edits one: the avatar, the card's texts in three groups and
// the alternate greetings. Leaving with unsaved changes asks first.
ScreenPage {
    id: screen

    property var route
    readonly property int characterId: route && route.arguments && route.arguments.id ? Number(route.arguments.id) : 0

    function save() {
        if (!form.validate())
            return
        editor.save()
    }

    objectName: "characterEditScreen"
    title: screen.characterId > 0 ? "Edit Character" : "New Character"
    viewModel: CharacterEditModel {
        id: editor
        characterId: screen.characterId
        onFinished: Qt.callLater(Navigation.pop)
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 5
    }
    // Ending without the user (a logout), there is nobody to ask.
    leaveGuard: (close, ending) => {
        if (!editor.dirty || ending) {
            close()
            return
        }
        App.confirm("Discard changes?", "You have unsaved changes. Are you sure you want to leave?", "Discard", yes => {
            if (yes)
                close()
        })
    }

    actions: LoomwellButton {
        objectName: "saveCharacter"
        variant: "text"
        text: "Save"
        loading: editor.saving
        onClicked: screen.save()
    }

    component FormField: LoomwellTextField {
        id: formField
        property string key
        objectName: "field_" + key
        Layout.fillWidth: true
        Binding on text {
            value: editor[formField.key]
        }
        onEdited: text => editor[formField.key] = text
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        LoomwellForm {
            id: form
            x: 16
            y: 16
            width: Math.min(flick.width - 32, 760)
            spacing: 16

            RowLayout {
                spacing: 8
                MaterialIcon {
                    name: "person"
                    size: 20
                    color: Theme.primaryGold
                }
                ThemedText {
                    text: "Basic Info"
                    textStyle: "titleSmall"
                    color: Theme.primaryGold
                }
            }

            Item {
                objectName: "avatarPicker"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 120
                implicitHeight: 120
                Accessible.role: Accessible.Button
                Accessible.name: "Choose avatar"

                AvatarWidget {
                    anchors.fill: parent
                    size: 120
                    imagePath: editor.avatarPath
                    name: editor.name.trim().length > 0 ? editor.name.trim() : "?"
                }
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 34
                    height: 34
                    radius: 17
                    color: Theme.primaryGold
                    border.width: 2
                    border.color: Theme.scaffoldBg
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "photo_camera"
                        size: 18
                        color: Theme.scaffoldBg
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: editor.pickAvatar()
                }
            }

            FormField {
                id: nameField
                key: "name"
                label: "Name"
                hint: "Character name (required)"
                validator: text => editor.validateName(text)
                onAccepted: descriptionField.input.forceActiveFocus()
            }
            FormField {
                id: descriptionField
                key: "description"
                label: "Description"
                hint: "Physical appearance, background, mannerisms..."
                minLines: 4
                maxLines: 4
            }
            FormField {
                key: "personality"
                label: "Personality"
                hint: "Core personality traits and behavioral patterns..."
                minLines: 4
                maxLines: 4
            }
            FormField {
                key: "scenario"
                label: "Scenario"
                hint: "The setting or situation for the roleplay..."
                minLines: 4
                maxLines: 4
            }

            EditorSection {
                objectName: "messagesSection"
                iconName: "chat_bubble_outline"
                title: "Messages"
                expanded: true

                FormField {
                    key: "firstMessage"
                    label: "First Message"
                    hint: "The character's opening greeting..."
                    minLines: 6
                    maxLines: 6
                }

                ThemedText {
                    text: "Alternate Greetings"
                    textStyle: "bodyMedium"
                    color: Theme.textSecondary
                }
                ThemedText {
                    objectName: "noGreetings"
                    visible: editor.greetings.length === 0
                    text: "No alternate greetings yet."
                    textStyle: "bodySmall"
                    color: Theme.textTertiary
                }
                Repeater {
                    model: editor.greetings
                    RowLayout {
                        id: greetingRow
                        required property int index
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: 4

                        LoomwellTextField {
                            objectName: "greeting_" + greetingRow.index
                            Layout.fillWidth: true
                            label: "Greeting " + (greetingRow.index + 1)
                            hint: "An alternative opening message..."
                            minLines: 3
                            maxLines: 3
                            text: greetingRow.modelData
                            onEdited: text => editor.setGreeting(greetingRow.index, text)
                        }
                        IconButton {
                            objectName: "removeGreeting_" + greetingRow.index
                            Layout.alignment: Qt.AlignVCenter
                            iconName: "remove_circle_outline"
                            iconColor: Theme.error
                            label: "Remove greeting"
                            onClicked: editor.removeGreeting(greetingRow.index)
                        }
                    }
                }
                LoomwellButton {
                    objectName: "addGreeting"
                    variant: "text"
                    iconName: "add"
                    text: "Add Alternate Greeting"
                    onClicked: editor.addGreeting()
                }

                FormField {
                    key: "exampleDialogs"
                    label: "Example Dialogs"
                    hint: "Use {{user}} and {{char}} as placeholders...\n\n{{user}}: Hello!\n{{char}}: *smiles warmly* Welcome."
                    helperText: "Format exchanges with {{user}} and {{char}} to guide the AI style."
                    minLines: 6
                    maxLines: 6
                }
            }

            EditorSection {
                objectName: "advancedSection"
                iconName: "tune"
                title: "Advanced"
                expanded: false

                FormField {
                    key: "creatorNotes"
                    label: "Creator Notes"
                    hint: "Notes about the character for other users..."
                    minLines: 4
                    maxLines: 4
                }
                FormField {
                    key: "systemPrompt"
                    label: "System Prompt"
                    hint: "Override system prompt for this character..."
                    minLines: 4
                    maxLines: 4
                }
                FormField {
                    key: "postHistoryInstructions"
                    label: "Post-History Instructions"
                    hint: "Instructions appended after the chat history..."
                    minLines: 4
                    maxLines: 4
                }
                FormField {
                    key: "tags"
                    label: "Tags"
                    hint: "fantasy, romance, adventure (comma-separated)"
                    helperText: "Separate tags with commas."
                }
            }
        }
    }
}
