import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Every system prompt, the default first and starred. A card opens the prompt's editor (the
// built-in ones open their configuration); its menu makes it the default, edits it or deletes
// one of the user's own. The add button offers writing a prompt or importing a preset.
ScreenPage {
    id: screen

    property var route

    function edit(id, routeName) {
        Navigation.pushNamed(routeName, { "id": id })
    }

    function askToDelete(id) {
        App.confirm("Delete Prompt", "This system prompt will be permanently deleted. This action cannot be undone.", "Delete", yes => {
            if (yes)
                prompts.remove(id)
        })
    }

    objectName: "systemPromptsScreen"
    title: "System Prompts"
    viewModel: SystemPromptsModel {
        id: prompts
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 5
        extraBottomPadding: 80
    }
    empty: prompts.empty
    emptyIcon: "description"
    emptyTitle: "No system prompts"
    emptyMessage: "Create a system prompt to guide the AI's behavior."
    surfaces: ({
            "addSheet": () => newSheet.open(),
            // Last, as the confirmation stays over the window until answered.
            "deleteConfirm": () => screen.askToDelete(-1)
        })

    ListView {
        id: list
        objectName: "promptList"
        anchors.fill: parent
        clip: true
        spacing: 8
        topMargin: 16
        bottomMargin: 88
        model: prompts.prompts
        ScrollBar.vertical: ScrollBar {}

        delegate: PromptCard {
            x: 16
            width: ListView.view.width - 32
            onEditRequested: screen.edit(promptId, editRoute)
            onDefaultRequested: prompts.setDefault(promptId)
            onDeleteRequested: screen.askToDelete(promptId)
        }
    }

    // Outside the content area, so it stays while the empty state shows.
    FloatingAddButton {
        objectName: "addPrompt"
        parent: screen
        label: "New system prompt"
        visible: screen.ready
        onClicked: newSheet.open()
    }

    BottomSheet {
        id: newSheet
        objectName: "newPromptSheet"
        title: "New System Prompt"

        Column {
            width: parent ? parent.width : 0
            SettingTile {
                objectName: "newCustomPrompt"
                width: parent.width
                iconName: "edit_note"
                title: "Custom"
                subtitle: "Write your own system prompt from scratch"
                tappable: true
                onTapped: {
                    newSheet.close()
                    Navigation.pushNamed("systemPromptEdit")
                }
            }
            SettingTile {
                objectName: "newImportedPrompt"
                width: parent.width
                iconName: "download"
                title: "Import from SillyTavern"
                subtitle: "Load a JSON preset file"
                tappable: true
                onTapped: {
                    newSheet.close()
                    Navigation.pushNamed("stImport")
                }
            }
        }
    }
}
