import QtQuick
import QtQuick.Layouts
import Loomwell

// Page 4: which built-in system prompt to start with.
OnboardingPageFrame {
    id: page

    required property OnboardingModel onboarding

    objectName: "promptChoicePage"

    OnboardingHeading {
        title: "Choose Your System Prompt"
        subtitle: "Pick the prompt that fuels your stories. You can always change this later."
    }

    OnboardingChoiceCard {
        objectName: "promptCard_harborLamp"
        iconName: "nightlight"
        title: "Harbor-Lamp"
        description: "Content guardrails that keep stories smooth and natural. Toggle SFW mode or fine-tune individual content categories to match your comfort level."
        descriptionLines: 4
        selected: page.onboarding.promptType === "harborLamp"
        onTapped: page.onboarding.promptType = "harborLamp"
    }

    OnboardingChoiceCard {
        objectName: "promptCard_paprika"
        iconName: "restaurant"
        title: "Paprika's Hearty Stew"
        description: "Writing style controls that shape how stories are told. Choose narration style, tense, length, point of view, and content rating."
        descriptionLines: 4
        selected: page.onboarding.promptType === "paprika"
        onTapped: page.onboarding.promptType = "paprika"
    }
}
