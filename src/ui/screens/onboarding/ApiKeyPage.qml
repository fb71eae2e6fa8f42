import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Page 2: the endpoint (for a custom provider), the key with the way to get one, the connection
// test and the model, typed or picked from the provider's list.
OnboardingPageFrame {
    id: page

    required property OnboardingModel onboarding
    readonly property string providerName: onboarding.providerName.length > 0 ? onboarding.providerName : "Your Provider"

    objectName: "apiKeyPage"

    component Step: ThemedText {
        Layout.fillWidth: true
        textStyle: "bodySmall"
        wrapMode: Text.WordWrap
    }

    function openKeyPage() {
        const url = page.onboarding.keyPage;
        // An address that does not parse opens nothing.
        if (/^https?:\/\/[^\s\/]+/.test(url))
            Qt.openUrlExternally(url);
    }

    OnboardingHeading {
        title: "Connect to " + page.providerName
        subtitle: "Enter your API key to get started."
    }

    OnboardingFieldLabel {
        visible: page.onboarding.providerId === "custom"
        text: "API Base URL"
    }

    LoomwellTextField {
        objectName: "baseUrlField"
        Layout.fillWidth: true
        visible: page.onboarding.providerId === "custom"
        label: "Base URL"
        hint: "https://api.example.com/v1"
        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
        onEdited: text => page.onboarding.baseUrl = text
        Binding on text {
            value: page.onboarding.baseUrl
        }
    }

    OnboardingFieldLabel {
        text: "API Key"
    }

    LoomwellTextField {
        objectName: "apiKeyField"
        Layout.fillWidth: true
        label: "API Key"
        hint: "sk-..."
        obscureText: page.onboarding.keyHidden
        inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        onEdited: text => page.onboarding.apiKey = text
        Binding on text {
            value: page.onboarding.apiKey
        }
        trailing: IconButton {
            objectName: "revealKey"
            iconName: page.onboarding.keyHidden ? "visibility_off" : "visibility"
            label: page.onboarding.keyHidden ? "Show API key" : "Hide API key"
            iconColor: Theme.textSecondary
            iconSize: 20
            implicitWidth: 40
            implicitHeight: 40
            onClicked: page.onboarding.keyHidden = !page.onboarding.keyHidden
        }
    }

    LoomwellCard {
        objectName: "keyGuide"
        Layout.fillWidth: true
        visible: page.onboarding.keyPage.length > 0
        implicitHeight: guide.implicitHeight + 2 * padding

        ColumnLayout {
            id: guide
            width: parent.width
            spacing: 6

            ThemedText {
                Layout.fillWidth: true
                text: "How to get your API key:"
                textStyle: "titleSmall"
                font.weight: Font.DemiBold
            }

            // Plain rows rather than a repeater over the provider's name: a layout rebuilding
            // its children while it arranges them has crashed Qt Quick Layouts.
            Step {
                text: "1. Open the " + page.providerName + " website"
            }
            Step {
                text: "2. Create an account (or sign in)"
            }
            Step {
                text: "3. Go to the API keys page"
            }
            Step {
                text: "4. Create a new key"
            }
            Step {
                text: "5. Copy and paste it above"
            }

            LoomwellButton {
                objectName: "openKeyPageButton"
                Layout.topMargin: 6
                fullWidth: true
                variant: "secondary"
                iconName: "open_in_new"
                text: "Open " + page.providerName + " API Keys Page"
                onClicked: page.openKeyPage()
            }
        }
    }

    LoomwellButton {
        objectName: "testConnectionButton"
        Layout.topMargin: 8
        fullWidth: true
        variant: "gold"
        iconName: "power"
        text: "Test Connection"
        loading: page.onboarding.testing
        onClicked: page.onboarding.testConnection()
    }

    OnboardingTip {
        objectName: "connectionBanner"
        visible: page.onboarding.connectionResult.length > 0
        readonly property bool success: page.onboarding.connectionResult === "success"
        iconName: success ? "check_circle" : "cancel"
        tone: success ? Theme.success : Theme.error
        textColor: tone
        text: success ? "Connection successful! Your API is reachable." : "Connection failed. Double-check your URL and API key."
    }

    OnboardingFieldLabel {
        text: "Model"
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        LoomwellTextField {
            objectName: "modelField"
            Layout.fillWidth: true
            label: "Model Name"
            hint: "gpt-4o"
            inputMethodHints: Qt.ImhNoAutoUppercase
            onEdited: text => page.onboarding.model = text
            Binding on text {
                value: page.onboarding.model
            }
        }

        LoomwellButton {
            objectName: "fetchModelsButton"
            Layout.alignment: Qt.AlignBottom
            variant: "secondary"
            iconName: "download"
            text: "Fetch"
            loading: page.onboarding.fetching
            onClicked: page.onboarding.fetchModels()
        }
    }

    LoomwellTextField {
        objectName: "modelSearchField"
        Layout.fillWidth: true
        visible: page.onboarding.fetchedModels.length > 0
        hint: "Search models..."
        onEdited: text => page.onboarding.modelSearch = text
        Binding on text {
            value: page.onboarding.modelSearch
        }
    }

    LoomwellCard {
        objectName: "modelList"
        Layout.fillWidth: true
        visible: page.onboarding.fetchedModels.length > 0
        padding: 0
        implicitHeight: Math.min(220, Math.max(48, models.contentHeight))
        clip: true

        ListView {
            id: models
            anchors.fill: parent
            model: page.onboarding.filteredModels
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: modelRow
                required property string modelData
                required property int index
                objectName: "modelOption_" + modelData
                width: models.width
                implicitHeight: 44

                Rectangle {
                    anchors.top: parent.top
                    width: parent.width
                    height: 0.5
                    color: Theme.divider
                    visible: modelRow.index > 0
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: page.onboarding.pickModel(modelRow.modelData)
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 12
                    spacing: 8

                    ThemedText {
                        Layout.fillWidth: true
                        text: modelRow.modelData
                        textStyle: "bodyMedium"
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                    }

                    MaterialIcon {
                        visible: modelRow.modelData === page.onboarding.model
                        name: "check"
                        size: 20
                        color: Theme.primaryGold
                    }
                }
            }

            ThemedText {
                anchors.centerIn: parent
                visible: models.count === 0
                text: "No matching models"
                textStyle: "bodySmall"
            }
        }
    }
}
