import QtQuick
import QtQuick.Layouts
import Loomwell

// Page 0: what the app is, and that nothing leaves the device.
OnboardingPageFrame {
    objectName: "welcomePage"
    centred: true

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 96
        implicitHeight: 96
        radius: 48
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.accentGradientStart
            }
            GradientStop {
                position: 1
                color: Theme.accentGradientEnd
            }
        }

        MaterialIcon {
            anchors.centerIn: parent
            name: "auto_fix_high"
            size: 44
            color: Theme.scaffoldBg
        }
    }

    ThemedText {
        objectName: "pageTitle"
        Layout.fillWidth: true
        Layout.topMargin: 16
        horizontalAlignment: Text.AlignHCenter
        text: "Welcome to Loomwell"
        textStyle: "headlineMedium"
        wrapMode: Text.WordWrap
    }

    ThemedText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: "Your private AI roleplay companion.\nChat with characters, build worlds, tell stories — all powered by the AI provider of your choice."
        textStyle: "bodyLarge"
        color: Theme.textSecondary
        wrapMode: Text.WordWrap
    }

    OnboardingTip {
        Layout.topMargin: 16
        iconName: "lock"
        tone: Theme.success
        text: "Everything stays on your device. No accounts, no tracking, no data collection."
    }
}
