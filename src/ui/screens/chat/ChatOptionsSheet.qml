import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The chat's options: who the user plays, the system prompt, lorebooks and their active
// entries, the summary, the generation and context settings, export, and deleting the chat.
BottomSheet {
    id: sheet

    property var screenModel
    // Each entry closes the sheet first, then asks the screen to go on.
    signal personaRequested
    signal systemPromptRequested
    signal lorebooksRequested
    signal activeEntriesRequested
    signal summaryRequested
    signal inspectPromptRequested
    signal exportRequested
    signal deleteRequested

    function choose(action) {
        close()
        action()
    }

    objectName: "chatOptionsSheet"
    title: "Chat Options"
    // Each opening starts at the first entry, wherever the last one was scrolled to.
    onAboutToShow: entriesView.contentY = 0

    Flickable {
        id: entriesView
        width: parent.width
        height: Math.min(contentHeight, sheet.availableBodyHeight)
        contentHeight: entries.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: entries
            width: parent.width
            spacing: 0

            readonly property bool chatLoaded: !!sheet.screenModel && sheet.screenModel.status === ScreenModel.Ready

            SettingTile {
                objectName: "optionPersona"
                visible: entries.chatLoaded
                Layout.fillWidth: true
                iconName: "person"
                title: "Persona"
                subtitle: sheet.screenModel && sheet.screenModel.hasCustomPersona ? "Custom persona set" : "Using default"
                tappable: true
                onTapped: sheet.choose(sheet.personaRequested)
            }
            SettingTile {
                objectName: "optionSystemPrompt"
                visible: entries.chatLoaded
                Layout.fillWidth: true
                iconName: "description"
                title: "System Prompt"
                subtitle: sheet.screenModel && sheet.screenModel.hasCustomPrompt ? "Custom prompt set" : "None set"
                tappable: true
                onTapped: sheet.choose(sheet.systemPromptRequested)
            }
            SettingTile {
                objectName: "optionLorebooks"
                visible: entries.chatLoaded
                Layout.fillWidth: true
                iconName: "menu_book"
                title: "Lorebooks"
                subtitle: "Manage world info for this chat"
                tappable: true
                onTapped: sheet.choose(sheet.lorebooksRequested)
            }
            SettingTile {
                objectName: "optionActiveEntries"
                visible: entries.chatLoaded
                Layout.fillWidth: true
                iconName: "auto_stories"
                title: "Active Lore Entries"
                subtitle: "Entries triggered for this chat"
                tappable: true
                onTapped: sheet.choose(sheet.activeEntriesRequested)
            }
            SettingTile {
                objectName: "optionSummary"
                visible: entries.chatLoaded
                Layout.fillWidth: true
                iconName: "summarize"
                title: "Context Summary"
                subtitle: sheet.screenModel ? sheet.screenModel.summarySubtitle : "Off"
                tappable: true
                onTapped: sheet.choose(sheet.summaryRequested)
            }
            SettingTile {
                objectName: "optionInspectPrompt"
                visible: entries.chatLoaded
                Layout.fillWidth: true
                iconName: "manage_search"
                title: "Inspect Prompt"
                subtitle: "What the model receives, and why"
                tappable: true
                onTapped: sheet.choose(sheet.inspectPromptRequested)
            }
            Rectangle {
                visible: entries.chatLoaded
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.divider
            }
            SettingTile {
                Layout.fillWidth: true
                iconName: "tune"
                title: "Generation Settings"
                subtitle: "Temperature, Top-P, Max Tokens"
                tappable: true
                onTapped: sheet.choose(() => Navigation.pushNamed("generationSettings"))
            }
            SettingTile {
                Layout.fillWidth: true
                iconName: "data_usage"
                title: "Context Settings"
                subtitle: "Context window size"
                tappable: true
                onTapped: sheet.choose(() => Navigation.pushNamed("contextSettings"))
            }
            SettingTile {
                objectName: "optionExport"
                Layout.fillWidth: true
                iconName: "file_download"
                title: "Export Chat"
                subtitle: "Save as .jsonl file"
                tappable: true
                onTapped: sheet.choose(sheet.exportRequested)
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.divider
            }
            SettingTile {
                objectName: "optionDelete"
                Layout.fillWidth: true
                iconName: "delete_outline"
                title: "Delete Chat"
                subtitle: "Permanently remove this chat"
                destructive: true
                tappable: true
                showChevron: false
                onTapped: sheet.choose(sheet.deleteRequested)
            }
            Item {
                implicitHeight: 8
            }
        }
    }
}
