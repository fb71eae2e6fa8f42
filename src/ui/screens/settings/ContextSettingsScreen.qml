import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The size of the context window: a slider over 2K to 200K tokens, the usual sizes as presets,
// and the token counter switch.
SettingsScreen {
    id: screen

    readonly property var presets: [
        { "label": "4K", "tokens": 4096 },
        { "label": "8K", "tokens": 8192 },
        { "label": "16K", "tokens": 16384 },
        { "label": "32K", "tokens": 32768 },
        { "label": "64K", "tokens": 65536 },
        { "label": "128K", "tokens": 131072 },
        { "label": "200K", "tokens": 200000 }
    ]
    readonly property real stored: Math.min(Math.max(App.settings.contextMaxTokens, 2048), 200000)
    readonly property int shownTokens: Math.round(slider.pressed ? slider.value : stored)

    function store(tokens) {
        App.settings.contextMaxTokens = Math.round(tokens)
    }

    objectName: "contextSettingsScreen"
    title: "Context Settings"
    onStoredChanged: if (!slider.pressed) slider.value = stored
    Component.onCompleted: slider.value = stored

    SettingsLabel {
        Layout.fillWidth: true
        text: "Context Window"
    }

    LoomwellCard {
        Layout.fillWidth: true

        ColumnLayout {
            id: windowColumn
            width: parent.width
            spacing: 4

            RowLayout {
                spacing: 6
                ThemedText {
                    objectName: "contextTokens"
                    text: SettingsFormat.formatTokens(screen.shownTokens)
                    textStyle: "headlineMedium"
                    color: Theme.primaryGold
                }
                ThemedText {
                    Layout.alignment: Qt.AlignBaseline
                    text: "tokens"
                    textStyle: "bodyMedium"
                    color: Theme.textSecondary
                }
                InfoButton {
                    help: "How much conversation history the AI can \"remember\" at once, measured in tokens. Think of it as the AI's short-term memory. A bigger window means the AI remembers more of your chat, but uses more of your API quota per message. 32K tokens is a solid default for most conversations."
                }
            }

            LoomwellSlider {
                id: slider
                objectName: "contextSlider"
                Layout.fillWidth: true
                from: 2048
                to: 200000
                Accessible.name: "Context window"
                onPressedChanged: if (!pressed) screen.store(value)
            }

            RowLayout {
                Layout.fillWidth: true
                ThemedText {
                    text: "2K"
                    textStyle: "bodySmall"
                    color: Theme.textTertiary
                }
                Item {
                    Layout.fillWidth: true
                }
                ThemedText {
                    text: "200K"
                    textStyle: "bodySmall"
                    color: Theme.textTertiary
                }
            }
        }
    }

    SettingsLabel {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "Presets"
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: screen.presets

            delegate: Rectangle {
                id: preset
                required property var modelData
                readonly property bool selected: screen.shownTokens === modelData.tokens
                objectName: "contextPreset_" + modelData.label
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 40
                radius: 8
                color: selected ? Theme.alpha(Theme.primaryGold, 0.15) : Theme.cardBg
                border.width: selected ? 1.5 : 0.5
                border.color: selected ? Theme.primaryGold : Theme.border
                Accessible.role: Accessible.Button
                Accessible.name: modelData.label
                Accessible.onPressAction: touch.clicked(null)
                Behavior on color {
                    ColorAnimation {
                        duration: 150
                    }
                }

                ThemedText {
                    anchors.centerIn: parent
                    text: preset.modelData.label
                    textStyle: "labelLarge"
                    font.weight: preset.selected ? Font.Bold : Font.Normal
                    color: preset.selected ? Theme.primaryGold : Theme.textSecondary
                }

                MouseArea {
                    id: touch
                    anchors.fill: parent
                    onClicked: {
                        slider.value = preset.modelData.tokens
                        screen.store(preset.modelData.tokens)
                    }
                }
            }
        }
    }

    SettingsSection {
        Layout.fillWidth: true
        sideMargin: 0
        header: "Display"

        SettingsSwitchEntry {
            objectName: "showTokenCount"
            iconName: "data_usage"
            title: "Show Token Count"
            subtitle: "Show a counter in the chat that displays how much of the AI's memory you're using. Helpful for seeing when your conversation is getting long."
            setting: "showTokenCount"
        }
    }
}
