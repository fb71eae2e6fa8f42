import QtQuick
import Loomwell

// The page of a known route whose screen is not part of this version yet.
ScreenPage {
    id: screen

    property var route

    readonly property var titles: ({
            "onboarding": "Welcome",
            "chat": "Chat",
            "apiSettings": "API Connection",
            "generationSettings": "Generation",
            "contextSettings": "Context",
            "summarySettings": "Summaries",
            "ghostwritingSettings": "Ghostwriting",
            "personas": "Personas",
            "personaEdit": "Persona",
            "systemPrompts": "System Prompts",
            "systemPromptEdit": "System Prompt",
            "harborLampEdit": "Harbor Lamp",
            "paprikaEdit": "Paprika",
            "stImport": "Import Preset",
            "displaySettings": "Display",
            "personalization": "Personalization",
            "credits": "Credits",
            "characterCreate": "New Character",
            "characterEdit": "Edit Character"
        })

    objectName: "comingSoonScreen"
    title: titles[route ? route.name : ""] || ""

    ComingSoonBody {
        anchors.fill: parent
        title: screen.title
    }
}
