import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Connects the app to a chat-completions endpoint: provider chip, base URL, key and model, the
// connection test, the model list and the saved configurations. Leaving always saves.
ScreenPage {
    id: screen

    property var route
    property bool keyHidden: true

    objectName: "apiSettingsScreen"
    title: "API Settings"
    viewModel: ApiSettingsModel {
        id: api
        onModelsFetched: modelPicker.openWith(api.fetchedModels, api.model)
        onReadyToLeave: screen.finishLeaving()
    }
    loadingPlaceholder: Item {
        ProgressRing {
            anchors.centerIn: parent
        }
    }
    errorPlaceholder: ColumnLayout {
        spacing: 12
        Item {
            Layout.fillHeight: true
        }
        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 48
            color: Theme.error
        }
        ThemedText {
            Layout.alignment: Qt.AlignHCenter
            text: "Failed to load settings"
            textStyle: "titleMedium"
        }
        ThemedText {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            Layout.rightMargin: 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: api.error.message || ""
            textStyle: "bodySmall"
            color: Theme.textSecondary
        }
        LoomwellButton {
            objectName: "apiRetry"
            Layout.alignment: Qt.AlignHCenter
            variant: "secondary"
            text: "Retry"
            onClicked: api.reload()
        }
        Item {
            Layout.fillHeight: true
        }
    }
    leaveGuard: close => {
        screen.pendingLeave = close
        api.saveAndLeave()
    }
    surfaces: ({
            "save-configuration": () => saveDialog.openEmpty(),
            "model-picker": () => modelPicker.openWith(["gpt-4o", "gpt-4o-mini", "o3-mini"], "gpt-4o")
        })

    actions: IconButton {
        objectName: "apiSaveAction"
        iconName: "save"
        label: "Save"
        visible: api.populated
        onClicked: api.save(true)
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 12

            SettingsLabel {
                Layout.fillWidth: true
                visible: api.savedConfigurations.length > 0
                text: "Saved Configurations"
            }

            Repeater {
                model: api.savedConfigurations

                delegate: LoomwellCard {
                    id: configuration
                    required property var modelData
                    objectName: "savedConfiguration_" + modelData.name
                    Layout.fillWidth: true
                    tappable: true
                    longPressable: true
                    onTapped: api.applyConfiguration(modelData.id)
                    onLongPressed: App.confirm("Delete Preset", "Remove \"" + modelData.name + "\"? This cannot be undone.", "Delete", yes => {
                        if (yes)
                            api.deleteConfiguration(configuration.modelData.id)
                    })

                    RowLayout {
                        id: configurationRow
                        width: parent.width
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            ThemedText {
                                Layout.fillWidth: true
                                text: configuration.modelData.name
                                textStyle: "titleSmall"
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                            }
                            ThemedText {
                                Layout.fillWidth: true
                                text: configuration.modelData.line
                                textStyle: "bodySmall"
                                color: Theme.textSecondary
                                elide: Text.ElideRight
                            }
                        }
                        MaterialIcon {
                            name: "chevron_right"
                            size: 24
                        }
                    }
                }
            }

            LoomwellButton {
                objectName: "saveConfigurationButton"
                fullWidth: true
                variant: "secondary"
                iconName: "bookmark_border"
                text: api.savedConfigurations.length === 0 ? "Save Current Configuration" : "Save Current as Preset"
                onClicked: saveDialog.openEmpty()
            }

            SettingsLabel {
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "API Base URL"
                help: "The web address of the AI service you're connecting to. If you picked a provider during setup, this is already filled in. Only change this if you know what you're doing or your provider gave you a specific URL."
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8

                Repeater {
                    model: api.providerPresets

                    delegate: LoomwellChip {
                        required property var modelData
                        objectName: "providerChip_" + modelData.id
                        text: modelData.name
                        selected: api.selectedPresetId === modelData.id
                        tappable: true
                        onTapped: api.choosePreset(modelData.id)
                    }
                }
            }

            LoomwellTextField {
                id: baseUrlField
                objectName: "baseUrlField"
                Layout.fillWidth: true
                label: "Base URL"
                hint: "https://api.openai.com/v1"
                inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                onEdited: text => api.baseUrl = text
                Binding on text {
                    value: api.baseUrl
                }
            }

            SettingsLabel {
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "API Key"
                help: "A secret password that lets Loomwell talk to your AI provider. You get this from your provider's website (like OpenAI or OpenRouter). Loomwell stores it securely on your device and never sends it anywhere except to the provider you configured."
            }

            LoomwellTextField {
                id: keyField
                objectName: "apiKeyField"
                Layout.fillWidth: true
                label: "API Key"
                hint: "sk-..."
                obscureText: screen.keyHidden
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                onEdited: text => api.apiKey = text
                Binding on text {
                    value: api.apiKey
                }
                trailing: IconButton {
                    objectName: "revealKey"
                    iconName: screen.keyHidden ? "visibility_off" : "visibility"
                    label: screen.keyHidden ? "Show API key" : "Hide API key"
                    iconColor: Theme.textSecondary
                    iconSize: 20
                    implicitWidth: 40
                    implicitHeight: 40
                    onClicked: screen.keyHidden = !screen.keyHidden
                }
            }

            SettingsLabel {
                Layout.fillWidth: true
                Layout.topMargin: 12
                text: "Model"
                help: "Which AI model to use for generating responses. Different models have different strengths — some are faster, some are more creative, some are cheaper. Use the \"Fetch\" button to see what models your provider offers."
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                LoomwellTextField {
                    id: modelField
                    objectName: "modelField"
                    Layout.fillWidth: true
                    label: "Model Name"
                    hint: "gpt-4o"
                    inputMethodHints: Qt.ImhNoAutoUppercase
                    onEdited: text => api.model = text
                    Binding on text {
                        value: api.model
                    }
                }

                LoomwellButton {
                    objectName: "fetchModelsButton"
                    Layout.alignment: Qt.AlignBottom
                    variant: "secondary"
                    iconName: "download"
                    text: "Fetch"
                    loading: api.fetching
                    onClicked: api.fetchModels()
                }
            }

            LoomwellButton {
                objectName: "testConnectionButton"
                Layout.topMargin: 12
                fullWidth: true
                variant: "gold"
                iconName: "power"
                text: "Test Connection"
                loading: api.testing
                onClicked: api.testConnection()
            }

            ConnectionBanner {
                objectName: "connectionBanner"
                Layout.fillWidth: true
                visible: api.connectionStatus.length > 0
                status: api.connectionStatus
                message: api.connectionMessage
            }

            LoomwellButton {
                objectName: "saveSettingsButton"
                fullWidth: true
                iconName: "save"
                text: "Save Settings"
                onClicked: api.save(true)
            }
        }
    }

    LoomwellFormDialog {
        id: saveDialog
        objectName: "saveConfigurationDialog"
        title: "Save Configuration"

        function openEmpty() {
            nameField.text = ""
            open()
            nameField.input.forceActiveFocus()
        }

        onConfirmed: {
            if (api.saveConfiguration(nameField.text))
                close()
            else
                nameField.input.forceActiveFocus() // a blank name: the field is where to go on
        }

        LoomwellTextField {
            id: nameField
            objectName: "configurationNameField"
            Layout.fillWidth: true
            label: "Preset Name"
            hint: "e.g. My OpenRouter Setup"
            onAccepted: saveDialog.confirmed()
        }
    }

    ModelPickerDialog {
        id: modelPicker
        onPicked: modelId => api.model = modelId
    }
}
