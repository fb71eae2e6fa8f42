import QtQuick
import QtQuick.Layouts
import Loomwell

// The Harbor-Lamp options: safe-for-work mode and, outside it, how each kind of content is
// treated. Shows `config` ({ sfwMode, sexualContent, violenceHorrorGore, immoralIllicit,
// explicitLanguage }) and reports every change as a whole new configuration; it stores
// nothing, so the configuration screen and the first-run guide can both hold it. In safe mode
// the toggles are greyed but keep their values, so leaving it restores them.
ColumnLayout {
    id: body

    property var config: ({})
    // A configuration without the key is in safe mode, as a stored one is.
    readonly property bool sfwMode: !body.config || body.config.sfwMode === undefined || !!body.config.sfwMode

    signal configEdited(var config)

    // The configuration with one field replaced.
    function edit(key, value) {
        const next = Object.assign({}, body.config)
        next[key] = value
        body.configEdited(next)
    }

    function toggleOf(key) {
        return body.config && body.config[key] !== undefined ? String(body.config[key]) : "allowed"
    }

    objectName: "harborLampConfigBody"
    spacing: 16

    LoomwellCard {
        Layout.fillWidth: true

        RowLayout {
            width: parent.width
            spacing: 16

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                ThemedText {
                    Layout.fillWidth: true
                    text: "SFW Mode"
                    textStyle: "titleSmall"
                }
                ThemedText {
                    objectName: "sfwModeSubtitle"
                    Layout.fillWidth: true
                    text: body.sfwMode ? "All NSFW content is disabled" : "NSFW content toggles are active"
                    textStyle: "bodySmall"
                    wrapMode: Text.WordWrap
                }
            }

            LoomwellSwitch {
                objectName: "sfwModeSwitch"
                checked: body.sfwMode
                Accessible.name: "SFW Mode"
                onToggled: {
                    const on = checked
                    body.edit("sfwMode", on)
                    // Shows the configuration again, whether or not the owner took the change.
                    checked = Qt.binding(() => body.sfwMode)
                }
            }
        }
    }

    ThemedText {
        Layout.fillWidth: true
        Layout.topMargin: 8
        text: "NSFW Content Toggles"
        textStyle: "titleSmall"
        color: body.sfwMode ? Theme.textTertiary : Theme.textPrimary
        opacity: body.sfwMode ? 0.6 : 1
    }

    LoomwellCard {
        Layout.fillWidth: true

        ColumnLayout {
            width: parent.width
            spacing: 16

            Repeater {
                model: [
                    { key: "sexualContent", label: "Sexual Content" },
                    { key: "violenceHorrorGore", label: "Violence / Horror / Non-con / Gore" },
                    { key: "immoralIllicit", label: "Immoral / Illicit" },
                    { key: "explicitLanguage", label: "Explicit Language" }
                ]

                delegate: ThreeStateDropdown {
                    required property var modelData
                    objectName: "toggle_" + modelData.key
                    Layout.fillWidth: true
                    label: modelData.label
                    enabled: !body.sfwMode
                    value: body.toggleOf(modelData.key)
                    onActivated: choice => body.edit(modelData.key, choice)
                }
            }
        }
    }
}
