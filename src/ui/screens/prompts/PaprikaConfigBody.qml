import QtQuick
import QtQuick.Layouts
import Loomwell

// The Paprika options, one choice each: who the model plays, narration, tense, reply length,
// point of view and content. Shows `config` ({ type, narration, tense, length, pov, content },
// option keys) and reports every change as a whole new configuration; it stores nothing, so
// the configuration screen and the first-run guide can both hold it.
ColumnLayout {
    id: body

    property var config: ({})

    signal configEdited(var config)

    // The configuration with one field replaced.
    function edit(key, value) {
        const next = Object.assign({}, body.config)
        next[key] = value
        body.configEdited(next)
    }

    function valueOf(key) {
        return body.config && body.config[key] !== undefined ? String(body.config[key]) : ""
    }

    objectName: "paprikaConfigBody"
    spacing: 24

    SegmentedRadioGroup {
        objectName: "paprikaType"
        Layout.fillWidth: true
        label: "Type"
        options: [
            { value: "game_master", label: "Game Master" },
            { value: "roleplayer", label: "Roleplayer" },
            { value: "writer", label: "Writer" }
        ]
        selectedValue: body.valueOf("type")
        onActivated: value => body.edit("type", value)
    }

    SegmentedRadioGroup {
        objectName: "paprikaNarration"
        Layout.fillWidth: true
        label: "Narration"
        options: [
            { value: "first", label: "1st Person" },
            { value: "second", label: "2nd Person" },
            { value: "third", label: "3rd Person" }
        ]
        selectedValue: body.valueOf("narration")
        onActivated: value => body.edit("narration", value)
    }

    SegmentedRadioGroup {
        objectName: "paprikaTense"
        Layout.fillWidth: true
        label: "Tense"
        options: [
            { value: "past", label: "Past" },
            { value: "present", label: "Present" },
            { value: "future", label: "Future" }
        ]
        selectedValue: body.valueOf("tense")
        onActivated: value => body.edit("tense", value)
    }

    OptionDropdown {
        objectName: "paprikaLength"
        Layout.fillWidth: true
        label: "Length"
        options: [
            { value: "one_sentence", label: "One Sentence" },
            { value: "short", label: "Short" },
            { value: "moderate", label: "Moderate" },
            { value: "long", label: "Long" },
            { value: "chapter", label: "Chapter" },
            { value: "flexible", label: "Flexible" }
        ]
        selectedValue: body.valueOf("length")
        onActivated: value => body.edit("length", value)
    }

    SegmentedRadioGroup {
        objectName: "paprikaPov"
        Layout.fillWidth: true
        label: "POV"
        options: [
            { value: "omniscient", label: "Omniscient" },
            { value: "characters", label: "Character's" },
            { value: "users", label: "User's" }
        ]
        selectedValue: body.valueOf("pov")
        onActivated: value => body.edit("pov", value)
    }

    SegmentedRadioGroup {
        objectName: "paprikaContent"
        Layout.fillWidth: true
        label: "Content"
        options: [
            { value: "nsfw", label: "NSFW" },
            { value: "sfw", label: "SFW" }
        ]
        selectedValue: body.valueOf("content")
        onActivated: value => body.edit("content", value)
    }
}
