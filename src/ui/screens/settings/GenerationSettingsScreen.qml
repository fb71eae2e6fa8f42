import QtQuick
import QtQuick.Layouts
import Loomwell

// The sampling parameters and the streaming and thinking switches, all global settings.
SettingsScreen {
    id: screen

    objectName: "generationSettingsScreen"
    title: "Generation Settings"

    SettingsLabel {
        Layout.fillWidth: true
        text: "Parameters"
    }

    SliderCard {
        objectName: "temperatureCard"
        label: "Temperature"
        value: App.settings.temperature
        from: 0
        to: 2
        divisions: 40
        step: 0.05
        decimals: 2
        help: "How creative or unpredictable the AI is. Lower values (around 0.3-0.5) keep responses focused and consistent. Higher values (around 0.8-1.2) make them more expressive and varied. For roleplay, the sweet spot is usually between 0.8 and 1.0."
        onCommitted: v => App.settings.temperature = v
    }

    SliderCard {
        objectName: "topPCard"
        label: "Top-P"
        value: App.settings.topP
        from: 0
        to: 1
        divisions: 20
        step: 0.05
        decimals: 2
        help: "Another way to control randomness. At 1.0 the AI considers all possible words. Lower values (like 0.9) cut out the least likely options. The default of 0.95 works great for most conversations."
        onCommitted: v => App.settings.topP = v
    }

    SliderCard {
        objectName: "maxTokensCard"
        label: "Max Response Tokens"
        value: App.settings.maxTokens
        from: 64
        to: 8192
        divisions: 127
        step: 64
        help: "The maximum length of each AI response, measured in tokens. One token is roughly one word. 1,280 tokens gives the AI enough room for detailed, expressive replies. If you use reasoning models (like o1 or DeepSeek R1), you may want to increase this — those models use extra tokens for their thinking process."
        onCommitted: v => App.settings.maxTokens = Math.round(v)
    }

    SettingsSection {
        Layout.fillWidth: true
        sideMargin: 0
        header: "Behavior"

        SettingsSwitchEntry {
            objectName: "streaming"
            iconName: "stream"
            title: "Streaming"
            subtitle: "When enabled, the AI's response appears word-by-word as it's being written — like watching someone type in real time. When disabled, you wait for the full response before seeing anything."
            setting: "streaming"
        }
        SettingsSwitchEntry {
            objectName: "showThinking"
            iconName: "psychology"
            title: "Show Thinking"
            subtitle: "Some AI models share their internal reasoning (wrapped in <think> tags) before giving a response. Turn this on to see that reasoning process. Turn it off to only see the final reply."
            setting: "showThinking"
        }
    }

    SettingsSection {
        Layout.fillWidth: true
        sideMargin: 0
        header: "Drafting"

        SettingsEntry {
            objectName: "ghostwritingEntry"
            iconName: "edit_note"
            title: "Ghostwriting"
            subtitle: "Rewrite rough drafts before sending"
            route: "ghostwritingSettings"
        }
    }

    LoomwellButton {
        objectName: "resetDefaults"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 8
        variant: "text"
        iconName: "restore"
        text: "Reset to Defaults"
        onClicked: {
            App.settings.temperature = 0.8
            App.settings.topP = 0.95
            App.settings.maxTokens = 1280
            App.settings.streaming = true
            App.settings.showThinking = true
        }
    }
}
