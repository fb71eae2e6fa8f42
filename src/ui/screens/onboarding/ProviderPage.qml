import QtQuick
import QtQuick.Layouts
import Loomwell

// Page 1: one card per provider; tapping one chooses it.
OnboardingPageFrame {
    id: page

    required property OnboardingModel onboarding

    objectName: "providerPage"

    OnboardingHeading {
        title: "Choose Your AI Provider"
        subtitle: "To chat with AI characters, Loomwell connects to an AI service (we call them \"providers\"). Think of it like choosing a phone carrier — different providers offer different models at different prices. Don't worry, you can always change this later!"
    }

    OnboardingTip {
        iconName: "lightbulb"
        text: "Not sure which to pick? OpenRouter is a great starting point — it gives you access to models from Anthropic, Google, Meta, and more, all in one place."
    }

    Repeater {
        model: page.onboarding.providers

        delegate: OnboardingChoiceCard {
            required property var modelData
            objectName: "providerCard_" + modelData.id
            iconName: modelData.icon
            title: modelData.name
            description: modelData.description
            selected: page.onboarding.providerId === modelData.id
            onTapped: page.onboarding.providerId = modelData.id
        }
    }
}
