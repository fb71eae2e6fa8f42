import QtQuick
import QtQuick.Layouts
import Loomwell

// Page 5: the chosen prompt's options (Harbor-Lamp's when none is chosen), kept in the guide
// until it completes.
OnboardingPageFrame {
    id: page

    required property OnboardingModel onboarding
    readonly property bool paprika: onboarding.promptType === "paprika"

    objectName: "promptConfigPage"

    OnboardingHeading {
        title: "Personalize Your Prompt"
        subtitle: "Make the stories truly yours. Adjust the settings below, or keep the defaults and tweak later."
    }

    HarborLampConfigBody {
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: !page.paprika
        config: page.onboarding.harborLampConfig
        onConfigEdited: config => page.onboarding.harborLampConfig = config
    }

    PaprikaConfigBody {
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: page.paprika
        config: page.onboarding.paprikaConfig
        onConfigEdited: config => page.onboarding.paprikaConfig = config
    }
}
