import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Writes a system prompt, or edits one the user wrote or imported: its name and the texts
// placed before and after the chat history, with warnings about size and unknown macros as
// the texts change. A built-in prompt opened here hands over to its configuration screen.
ScreenPage {
    id: screen

    property var route
    readonly property int promptId: route && route.arguments && route.arguments.id ? Number(route.arguments.id) : 0

    function save() {
        if (!form.validate())
            return
        editor.save(nameField.text)
    }

    objectName: "systemPromptEditScreen"
    title: editor.editing ? "Edit System Prompt" : "New System Prompt"
    viewModel: SystemPromptEditModel {
        id: editor
        promptId: screen.promptId
        onFinished: Qt.callLater(Navigation.pop)
        onRedirected: (routeName, id) => Qt.callLater(() => Navigation.replace(Navigation.locationFor(routeName, { "id": id })))
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 3
    }

    actions: SaveAction {
        objectName: "savePrompt"
        saving: editor.saving
        onTriggered: screen.save()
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
            width: flick.width - 32
            spacing: 16

            LoomwellCard {
                objectName: "importedFrom"
                Layout.fillWidth: true
                visible: editor.imported && editor.sourceFile !== ""
                padding: 12
                RowLayout {
                    width: parent.width
                    spacing: 8
                    MaterialIcon {
                        name: "download"
                        size: 18
                        color: Theme.primaryGold
                    }
                    ThemedText {
                        Layout.fillWidth: true
                        text: "Imported from: " + editor.sourceFile
                        textStyle: "bodySmall"
                        elide: Text.ElideMiddle
                    }
                }
            }

            LoomwellTextField {
                id: nameField
                objectName: "promptName"
                Layout.fillWidth: true
                label: "Name"
                hint: "Give this prompt a name"
                validator: text => editor.validateName(text)
                Binding on text {
                    value: editor.name
                }
            }

            // Each banner keeps a gap of 8 below it; the form adds the rest.
            ColumnLayout {
                objectName: "promptWarnings"
                Layout.fillWidth: true
                visible: editor.warnings.length > 0
                spacing: 8
                Repeater {
                    model: editor.warnings
                    delegate: PromptWarningBanner {
                        required property var modelData
                        objectName: "warning_" + modelData.kind
                        Layout.fillWidth: true
                        kind: modelData.kind
                        text: modelData.text
                    }
                }
            }

            LoomwellTextField {
                objectName: "preHistory"
                Layout.fillWidth: true
                label: "Pre-History Content"
                hint: "Enter the system prompt that guides the AI..."
                minLines: 12
                // Long presets are welcome: the size banner speaks up, the field never cuts.
                maximumLength: 10000000
                maxLines: 12
                Binding on text {
                    value: editor.preHistory
                }
                onEdited: text => editor.preHistory = text
            }

            LoomwellTextField {
                objectName: "postHistory"
                Layout.fillWidth: true
                label: "Post-History Content"
                hint: "Enter content to append after the chat history..."
                minLines: 6
                // Long presets are welcome: the size banner speaks up, the field never cuts.
                maximumLength: 10000000
                maxLines: 6
                Binding on text {
                    value: editor.postHistory
                }
                onEdited: text => editor.postHistory = text
            }

            TemplateVariablesCard {
                Layout.fillWidth: true
            }
        }
    }
}
