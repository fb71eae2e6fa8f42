import QtQuick
import QtQuick.Layouts
import Loomwell

// Page 6: a summary of what the guide will store.
OnboardingPageFrame {
    id: page

    required property OnboardingModel onboarding

    objectName: "readyPage"

    component SummaryRow: RowLayout {
        id: row

        property string iconName
        property string label
        property string value
        property bool set: false

        Layout.fillWidth: true
        spacing: 12

        MaterialIcon {
            name: row.iconName
            size: 20
            color: row.set ? Theme.primaryGold : Theme.textTertiary
        }

        ThemedText {
            text: row.label
            textStyle: "bodyMedium"
        }

        ThemedText {
            objectName: "summaryValue"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: row.value
            textStyle: "bodyMedium"
            color: row.set ? Theme.primaryGold : Theme.textTertiary
            font.weight: row.set ? Font.DemiBold : Font.Normal
            elide: Text.ElideRight
        }
    }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 80
        implicitHeight: 80
        radius: 40
        color: Theme.alpha(Theme.success, 0.15)
        border.width: 1.5
        border.color: Theme.alpha(Theme.success, 0.5)

        MaterialIcon {
            anchors.centerIn: parent
            name: "check"
            size: 44
            color: Theme.success
        }
    }

    ThemedText {
        objectName: "pageTitle"
        Layout.fillWidth: true
        Layout.topMargin: 8
        horizontalAlignment: Text.AlignHCenter
        text: "You're All Set!"
        textStyle: "headlineMedium"
    }

    ThemedText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: "Loomwell is ready to go. Here's a quick summary:"
        textStyle: "bodyMedium"
        wrapMode: Text.WordWrap
    }

    LoomwellCard {
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight + 2 * padding

        ColumnLayout {
            id: rows
            width: parent.width
            spacing: 14

            SummaryRow {
                objectName: "summaryProvider"
                iconName: "cloud"
                label: "Provider"
                set: page.onboarding.providerName.length > 0
                value: set ? page.onboarding.providerName : "Not configured"
            }
            SummaryRow {
                objectName: "summaryKey"
                iconName: "vpn_key"
                label: "API Key"
                set: page.onboarding.apiKey.trim().length > 0
                value: set ? "Saved securely" : "Skipped"
            }
            SummaryRow {
                objectName: "summaryModel"
                iconName: "smart_toy"
                label: "Model"
                set: page.onboarding.model.trim().length > 0
                value: set ? page.onboarding.model.trim() : "Not set"
            }
            SummaryRow {
                objectName: "summaryPersona"
                iconName: "person"
                label: "Persona"
                set: page.onboarding.personaName.trim().length > 0
                value: set ? page.onboarding.personaName.trim() : "Not set"
            }
            SummaryRow {
                objectName: "summaryPrompt"
                iconName: "description"
                label: "System Prompt"
                set: page.onboarding.promptType.length > 0
                value: page.onboarding.promptType === "harborLamp" ? "Harbor-Lamp" : page.onboarding.promptType === "paprika" ? "Paprika's Hearty Stew" : "Not set"
            }
        }
    }

    OnboardingTip {
        iconName: "settings"
        text: "You can change any of these settings at any time from the Settings tab."
    }
}
