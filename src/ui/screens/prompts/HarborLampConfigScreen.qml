import QtQuick
import Loomwell

// The Harbor-Lamp prompt's options: safe mode and the content toggles.
PresetConfigScreen {
    id: screen

    objectName: "harborLampConfigScreen"
    title: "Harbor-Lamp"
    preset: "harborLamp"

    body: HarborLampConfigBody {
        config: screen.editor.config
        onConfigEdited: next => screen.editor.config = next
    }

    about: PresetAboutCard {
        iconName: "nightlight"
        title: "Harbor-Lamp"
        text: "Harbor-Lamp writes prompts that just click—smooth pacing, natural dialogue, and characters that actually feel alive. Simple to use, hard to break, and consistently fun to run."
        linkText: "More prompts for different models →"
        url: ProjectCredits.harborLampAuthorUrl
    }
}
