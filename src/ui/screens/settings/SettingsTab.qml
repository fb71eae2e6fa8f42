import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The settings hub: every group of settings, each entry leading to its own screen.
ScreenPage {
    id: hub

    property bool active: false
    readonly property var settings: App.settings

    objectName: "settingsHub"
    surfaces: ({
            "support": () => supportSheet.open()
        })
    title: "Settings"
    canGoBack: false
    viewModel: SettingsScreenModel {}
    loadingPlaceholder: Item {
        ProgressRing {
            anchors.centerIn: parent
        }
    }

    Flickable {
        objectName: "settingsHubList"
        anchors.fill: parent
        contentHeight: sections.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: sections
            width: parent.width
            spacing: 0

            SettingsSection {
                Layout.fillWidth: true
                header: "API Configuration"
                SettingsEntry {
                    objectName: "settingsApi"
                    iconName: "cloud"
                    title: "API Connection"
                    subtitle: hub.settings && hub.settings.apiBaseUrl.length > 0 ? hub.settings.apiBaseUrl
                                                                                 : "Not configured"
                    route: "apiSettings"
                }
            }

            SettingsSection {
                Layout.fillWidth: true
                header: "AI Settings"
                SettingsEntry {
                    iconName: "tune"
                    title: "Generation Parameters"
                    subtitle: "Temperature, Top-P, Max Tokens"
                    route: "generationSettings"
                }
                SettingsEntry {
                    iconName: "edit_note"
                    title: "Ghostwriting"
                    subtitle: hub.settings && hub.settings.ghostwritingEnabled ? "On" : "Off"
                    route: "ghostwritingSettings"
                }
                SettingsEntry {
                    iconName: "data_usage"
                    title: "Context Window"
                    subtitle: (hub.settings ? hub.settings.contextMaxTokens : 0) + " tokens"
                    route: "contextSettings"
                }
                SettingsEntry {
                    iconName: "summarize"
                    title: "Context Summary"
                    subtitle: hub.settings && hub.settings.summaryEnabled ? "On" : "Off"
                    route: "summarySettings"
                }
            }

            SettingsSection {
                Layout.fillWidth: true
                header: "Content"
                SettingsEntry {
                    iconName: "person"
                    title: "Personas"
                    subtitle: "Manage your roleplay personas"
                    route: "personas"
                }
                SettingsEntry {
                    objectName: "settingsSystemPrompts"
                    iconName: "description"
                    title: "System Prompts"
                    subtitle: "Custom system prompt templates"
                    route: "systemPrompts"
                }
                SettingsEntry {
                    iconName: "menu_book"
                    title: "Lorebooks"
                    subtitle: "World-building knowledge bases"
                    route: "lorebooks"
                }
            }

            SettingsSection {
                Layout.fillWidth: true
                header: "Display & Appearance"
                SettingsEntry {
                    iconName: "visibility"
                    title: "Display"
                    subtitle: "Token count, scrolling, animations"
                    route: "displaySettings"
                }
                SettingsEntry {
                    iconName: "palette"
                    title: "Themes & Style"
                    subtitle: "Make Loomwell uniquely yours"
                    route: "personalization"
                }
            }

            SettingsSection {
                Layout.fillWidth: true
                header: "Data"
                SettingsEntry {
                    objectName: "settingsSnapshots"
                    iconName: "restore"
                    title: "Snapshots"
                    subtitle: "Copies of your library, and restoring one"
                    route: "snapshots"
                }
            }

            SettingsSection {
                Layout.fillWidth: true
                header: "About"
                SettingsEntry {
                    iconName: "info"
                    title: "Loomwell"
                    subtitle: "v0.3.0"
                }
                SettingsEntry {
                    iconName: "favorite"
                    objectName: "settingsCredits"
                    title: "Credits"
                    subtitle: "The people behind Loomwell"
                    route: "credits"
                }
                SettingsEntry {
                    objectName: "settingsSupport"
                    iconName: "volunteer_activism"
                    title: "Support Loomwell"
                    subtitle: "Help me keep building"
                    action: () => supportSheet.open()
                }
            }
        }
    }

    SupportSheet {
        id: supportSheet
    }
}
