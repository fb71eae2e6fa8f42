import QtQuick
import QtQuick.Layouts
import Loomwell

// Automatic summaries of older messages: when they run, how much they keep, and which model
// and prompt write them.
TextSettingsScreen {
    id: screen

    objectName: "summarySettingsScreen"
    title: "Context Summary"
    target: SettingsTextModel.Summary

    ExperimentalNote {
        iconName: "science"
        text: "Experimental: summaries use a separate AI request. Loomwell sends older chat messages to your configured model, while keeping the most recent messages in normal chat context."
    }

    SettingsSection {
        Layout.fillWidth: true
        sideMargin: 0
        header: "General"

        SettingsSwitchEntry {
            objectName: "summaryEnabled"
            iconName: "summarize"
            title: "Enable for New Chats"
            subtitle: "Automatically enable this separate AI request for newly created chats"
            setting: "summaryEnabled"
        }
    }

    SettingsLabel {
        Layout.fillWidth: true
        Layout.topMargin: 16
        text: "Trigger & Retention"
    }

    SliderCard {
        objectName: "summaryIntervalCard"
        label: "Summarize Every"
        editable: false
        value: App.settings.summaryTriggerInterval
        from: 10
        to: 100
        divisions: 18
        step: 5
        format: v => SettingsFormat.roundToStep(v, 5, 10, 100) + " messages"
        onCommitted: v => App.settings.summaryTriggerInterval = Math.round(v)
    }

    SliderCard {
        objectName: "summaryRecentCard"
        label: "Recent Messages to Keep"
        editable: false
        value: App.settings.summaryRecentMessageCount
        from: 5
        to: 50
        divisions: 9
        step: 5
        format: v => SettingsFormat.roundToStep(v, 5, 5, 50) + " messages"
        onCommitted: v => App.settings.summaryRecentMessageCount = Math.round(v)
    }

    SliderCard {
        objectName: "summaryTokensCard"
        label: "Max Summary Tokens"
        editable: false
        value: App.settings.summaryMaxTokens
        from: 256
        to: 4096
        divisions: 15
        step: 256
        format: v => String(SettingsFormat.roundToStep(v, 256, 256, 4096))
        onCommitted: v => App.settings.summaryMaxTokens = Math.round(v)
    }

    SettingsLabel {
        Layout.fillWidth: true
        Layout.topMargin: 16
        text: "Advanced"
    }

    SettingsTextCard {
        id: modelCard
        objectName: "summaryModelCard"
        title: "Summary Model"
        subtitle: "Leave empty to use your main model"
        fieldName: "summaryModelField"
        hint: "e.g. gpt-4o-mini"
        value: screen.text.model
        onEdited: value => screen.text.model = value
        onAccepted: screen.text.saveText()
        onFieldFocusedChanged: screen.focusMoved(modelCard, promptCard)
    }

    SettingsTextCard {
        id: promptCard
        objectName: "summaryPromptCard"
        title: "Custom Summary Prompt"
        subtitle: "Leave empty for built-in roleplay-optimized prompt"
        fieldName: "summaryPromptField"
        hint: "Enter a custom summarization prompt..."
        minLines: 3
        maxLines: 5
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
