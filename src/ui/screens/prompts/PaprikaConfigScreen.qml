import QtQuick
import Loomwell

// The Paprika prompt's options: role, narration, tense, length, point of view and content.
PresetConfigScreen {
    id: screen

    objectName: "paprikaConfigScreen"
    title: "Paprika's Hearty Stew"
    preset: "paprika"

    body: PaprikaConfigBody {
        config: screen.editor.config
        onConfigEdited: next => screen.editor.config = next
    }

    about: PresetAboutCard {
        iconName: "restaurant"
        title: "Paprika"
        text: "Paprika's prompts are all about freedom and flavor—expressive writing, dynamic characters, and just enough structure to keep things on track while still letting the story go wild."
        linkText: "Visit Paprika’s website →"
        url: ProjectCredits.paprikaAuthorUrl
    }
}
