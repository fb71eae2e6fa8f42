import QtQuick
import QtQuick.Layouts
import Loomwell

// Page 3: the user's persona, a name and an optional description.
OnboardingPageFrame {
    id: page

    required property OnboardingModel onboarding

    objectName: "personaPage"

    OnboardingHeading {
        title: "Create Your Persona"
        subtitle: "Your persona is how the AI sees \"you\" in conversations. Give yourself a name and, if you like, a short description. You can create more personas later for different scenarios."
    }

    LoomwellTextField {
        objectName: "personaNameField"
        Layout.fillWidth: true
        label: "Your Name"
        hint: "What should characters call you?"
        onEdited: text => page.onboarding.personaName = text
        Binding on text {
            value: page.onboarding.personaName
        }
    }

    LoomwellTextField {
        objectName: "personaDescriptionField"
        Layout.fillWidth: true
        label: "Description (optional)"
        hint: "A short description of who you are in this persona..."
        minLines: 4
        maxLines: 4
        onEdited: text => page.onboarding.personaDescription = text
        Binding on text {
            value: page.onboarding.personaDescription
        }
    }

    OnboardingTip {
        iconName: "lightbulb"
        text: "Example: \"A curious adventurer exploring a fantasy world\" or just your name — it's entirely up to you!"
    }
}
