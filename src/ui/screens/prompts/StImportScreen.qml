import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Turns a SillyTavern preset file into a system prompt: pick the file, review the two texts,
// the warnings and the sampler values it carries, name the prompt and import it.
ScreenPage {
    id: screen

    property var route

    component Caption: ThemedText {
        font.family: Theme.uiFont
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.textSecondary
    }

    objectName: "stImportScreen"
    title: "Import Preset"
    viewModel: StImportModel {
        id: importer
        onResultChanged: nameField.text = importer.proposedName
        onImported: Qt.callLater(Navigation.pop)
    }

    // Before a file: what to pick, and the button that picks it.
    ColumnLayout {
        objectName: "importIntro"
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 420)
        visible: !importer.hasResult
        spacing: 12

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "description"
            size: 64
            color: Theme.alpha(Theme.textTertiary, 0.5)
        }
        ThemedText {
            Layout.alignment: Qt.AlignHCenter
            text: "Import a SillyTavern preset"
            font.family: Theme.uiFont
            font.pixelSize: 16
            color: Theme.textSecondary
        }
        ThemedText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Select a JSON file exported from SillyTavern"
            font.family: Theme.uiFont
            font.pixelSize: 13
            color: Theme.textTertiary
            wrapMode: Text.WordWrap
        }
        LoomwellButton {
            objectName: "selectPresetFile"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            variant: "gold"
            iconName: "description"
            text: importer.picking ? "Selecting..." : "Select JSON File"
            loading: importer.picking
            onClicked: importer.pickFile()
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: importer.hasResult
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 16

            LoomwellTextField {
                id: nameField
                objectName: "presetName"
                Layout.fillWidth: true
                label: "Name"
                hint: "Name for the imported prompt"
            }

            PresetTextPreview {
                objectName: "preHistoryPreview"
                Layout.fillWidth: true
                caption: "Pre-History Content"
                text: importer.preHistory
            }

            PresetTextPreview {
                objectName: "postHistoryPreview"
                Layout.fillWidth: true
                caption: "Post-History Content"
                text: importer.postHistory
            }

            ColumnLayout {
                objectName: "importWarnings"
                Layout.fillWidth: true
                visible: importer.warnings.length > 0
                spacing: 8
                Caption {
                    text: "Warnings"
                }
                Repeater {
                    model: importer.warnings
                    delegate: ImportWarningCard {
                        required property var modelData
                        objectName: "importWarning"
                        Layout.fillWidth: true
                        severity: modelData.severity
                        message: modelData.message
                    }
                }
            }

            ColumnLayout {
                objectName: "embeddedSettings"
                Layout.fillWidth: true
                visible: importer.settings.length > 0
                spacing: 8
                Caption {
                    text: "Embedded Settings"
                }
                LoomwellCard {
                    Layout.fillWidth: true
                    padding: 8
                    ColumnLayout {
                        width: parent.width
                        spacing: 0
                        Repeater {
                            model: importer.settings
                            delegate: RowLayout {
                                required property var modelData
                                objectName: "setting_" + modelData.key
                                Layout.fillWidth: true
                                spacing: 4
                                LoomwellCheckBox {
                                    objectName: "settingCheck"
                                    checked: modelData.checked
                                    Accessible.name: modelData.label
                                    onToggled: importer.setSettingChecked(modelData.key, checked)
                                }
                                ThemedText {
                                    Layout.fillWidth: true
                                    text: modelData.label
                                    textStyle: "bodyMedium"
                                    color: Theme.textPrimary
                                }
                            }
                        }
                    }
                }
            }

            LoomwellButton {
                objectName: "importPrompt"
                Layout.fillWidth: true
                Layout.topMargin: 8
                fullWidth: true
                variant: "gold"
                iconName: "download"
                text: "Import Prompt"
                loading: importer.importing
                actionEnabled: !importer.fatal
                onClicked: importer.importPrompt(nameField.text)
            }
        }
    }
}
