import QtQuick
import QtQuick.Layouts
import Loomwell

// Ghostwriting: whether the rewrite button shows beside the composer, and which model and
// prompt rewrite the drafts.
TextSettingsScreen {
    id: screen

    objectName: "ghostwritingSettingsScreen"
    title: "Ghostwriting"
    target: SettingsTextModel.Ghostwriting

    ExperimentalNote {
        iconName: "auto_fix_high"
        text: "Experimental: ghostwriting sends your draft and recent chat messages to your configured model as a separate AI request. The result replaces the draft, but you can edit it before sending."
    }

    SettingsSection {
        Layout.fillWidth: true
        sideMargin: 0
        header: "General"

        SettingsSwitchEntry {
            objectName: "ghostwritingEnabled"
            iconName: "edit_note"
            title: "Enable Ghostwriting"
            subtitle: "Show the rewrite button beside the chat composer"
            setting: "ghostwritingEnabled"
        }
    }

    SettingsLabel {
        Layout.fillWidth: true
        Layout.topMargin: 16
        text: "Advanced"
    }

    SettingsTextCard {
        id: modelCard
        objectName: "ghostwritingModelCard"
        title: "Ghostwriting Model"
        subtitle: "Leave empty to use your main model"
        fieldName: "ghostwritingModelField"
        hint: "e.g. gpt-4o-mini"
        value: screen.text.model
        onEdited: value => screen.text.model = value
        onFieldFocusedChanged: screen.focusMoved(modelCard, promptCard)
    }

    SettingsTextCard {
        id: promptCard
        objectName: "ghostwritingPromptCard"
        title: "Ghostwriting Prompt"
        subtitle: "Leave empty for the built-in roleplay ghostwriter prompt"
        fieldName: "ghostwritingPromptField"
        hint: "Describe how ghostwriting should rewrite drafts..."
        minLines: 3
        maxLines: 6
        value: screen.text.prompt
        onEdited: value => screen.text.prompt = value
        onFieldFocusedChanged: screen.focusMoved(modelCard, promptCard)
    }

    LoomwellButton {
        objectName: "resetDefaults"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 8
        variant: "text"
        iconName: "restore"
        text: "Reset to Defaults"
        onClicked: screen.text.resetToDefaults()
    }
}
