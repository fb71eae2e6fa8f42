import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Creates an entry of a lorebook, or edits one: its name, keys, content, where it goes in the
// prompt, its order and priority, and its switches, each with a word on what it does.
ScreenPage {
    id: screen

    property var route
    readonly property int lorebookId: route && route.arguments && route.arguments.lorebookId ? Number(route.arguments.lorebookId) : 0
    readonly property int entryId: route && route.arguments && route.arguments.entryId ? Number(route.arguments.entryId) : 0

    function save() {
        if (!form.validate())
            return
        editor.save()
    }

    component HelpText: ThemedText {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        textStyle: "bodySmall"
        color: Theme.textTertiary
        wrapMode: Text.WordWrap
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.divider
    }

    objectName: "lorebookEntryEditScreen"
    title: screen.entryId > 0 ? "Edit Entry" : "New Entry"
    viewModel: LorebookEntryEditModel {
        id: editor
        lorebookId: screen.lorebookId
        entryId: screen.entryId
        onFinished: Qt.callLater(Navigation.pop)
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 3
    }

    actions: IconButton {
        objectName: "saveEntry"
        iconName: "check"
        label: "Save"
        // Nothing to save until the entry is there (or when it is not found).
        enabled: !editor.saving && editor.status === ScreenModel.Ready
        onClicked: screen.save()
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: form.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        LoomwellForm {
            id: form
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 20

            LoomwellTextField {
                objectName: "entryName"
                Layout.fillWidth: true
                label: "Name"
                hint: "Entry name"
                Binding on text {
                    value: editor.name
                }
                onEdited: text => editor.name = text
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                LoomwellTextField {
                    objectName: "entryKeys"
                    Layout.fillWidth: true
                    label: "Keys"
                    hint: "keyword1, keyword2, keyword3"
                    validator: text => editor.validateKeys(text)
                    Binding on text {
                        value: editor.keys
                    }
                    onEdited: text => editor.keys = text
                }
                HelpText {
                    text: "Words or phrases that trigger this entry. When someone mentions one of these words in the chat, this entry's content gets added to the AI's context. Separate multiple keywords with commas."
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                LoomwellTextField {
                    objectName: "entrySecondaryKeys"
                    Layout.fillWidth: true
                    label: "Secondary Keys"
                    hint: "secondary1, secondary2"
                    Binding on text {
                        value: editor.secondaryKeys
                    }
                    onEdited: text => editor.secondaryKeys = text
                }
                HelpText {
                    text: "Extra keywords that must ALSO appear (along with a primary key) for this entry to activate. Useful for entries that should only trigger in very specific situations."
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                LoomwellTextField {
                    objectName: "entryContent"
                    Layout.fillWidth: true
                    label: "Content"
                    hint: "Content injected when keywords match..."
                    minLines: 8
                    maxLines: 8
                    validator: text => editor.validateContent(text)
                    Binding on text {
                        value: editor.content
                    }
                    onEdited: text => editor.content = text
                }
                HelpText {
                    text: "The information the AI receives when this entry activates. Write it as facts or descriptions the AI should know. Example: \"The Crystal Tower is a 200-foot spire of blue quartz located in the northern district of Aethermere.\""
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                ThemedText {
                    text: "Position"
                    textStyle: "titleSmall"
                }
                HelpText {
                    Layout.leftMargin: 0
                    text: "Where the entry's content is placed in the prompt. \"Before character\" puts it near the system prompt — good for world rules. \"After character\" puts it after the character's description — good for scene-specific details."
                }
                SegmentedRadioGroup {
                    objectName: "entryPosition"
                    Layout.fillWidth: true
                    options: [{
                            "value": "before_char",
                            "label": "Before Character"
                        }, {
                            "value": "after_char",
                            "label": "After Character"
                        }]
                    selectedValue: editor.position
                    onActivated: value => editor.position = value
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    LoomwellTextField {
                        objectName: "entryInsertionOrder"
                        Layout.fillWidth: true
                        label: "Insertion Order"
                        hint: "100"
                        inputMethodHints: Qt.ImhDigitsOnly
                        inputValidator: RegularExpressionValidator {
                            regularExpression: /[0-9]*/
                        }
                        Binding on text {
                            value: editor.insertionOrder
                        }
                        onEdited: text => editor.insertionOrder = text
                    }
                    HelpText {
                        text: "When multiple entries activate at the same time, this number decides which ones go first. Lower numbers are inserted first. This rarely matters unless you have many overlapping entries."
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    LoomwellTextField {
                        objectName: "entryPriority"
                        Layout.fillWidth: true
                        label: "Priority"
                        hint: "10"
                        inputMethodHints: Qt.ImhDigitsOnly
                        inputValidator: RegularExpressionValidator {
                            regularExpression: /[0-9]*/
                        }
                        Binding on text {
                            value: editor.priority
                        }
                        onEdited: text => editor.priority = text
                    }
                    HelpText {
                        text: "If there isn't enough room for all activated entries, higher-priority entries are kept and lower ones are dropped. Use this to protect your most important world-building facts."
                    }
                }
            }

            LoomwellCard {
                Layout.fillWidth: true
                implicitWidth: 300

                ColumnLayout {
                    width: parent.width
                    spacing: 12

                    LorebookSwitchRow {
                        objectName: "entryEnabled"
                        Layout.fillWidth: true
                        title: "Enabled"
                        explanation: "Toggle this entry on or off. Disabled entries are ignored during conversations."
                        checked: editor.enabled
                        onToggled: checked => editor.enabled = checked
                    }
                    Divider {}
                    LorebookSwitchRow {
                        objectName: "entryCaseSensitive"
                        Layout.fillWidth: true
                        title: "Case Sensitive"
                        explanation: "When enabled, keywords must match exactly including upper/lowercase. \"Dragon\" won't match \"dragon\". Usually best left off."
                        checked: editor.caseSensitive
                        onToggled: checked => editor.caseSensitive = checked
                    }
                    Divider {}
                    LorebookSwitchRow {
                        objectName: "entrySelective"
                        Layout.fillWidth: true
                        title: "Selective"
                        explanation: "When enabled, this entry only activates if BOTH a primary key AND a secondary key appear in the conversation. Great for entries that should only trigger in specific contexts."
                        checked: editor.selective
                        onToggled: checked => editor.selective = checked
                    }
                    Divider {}
                    LorebookSwitchRow {
                        objectName: "entryConstant"
                        Layout.fillWidth: true
                        title: "Constant"
                        explanation: "When enabled, this entry is ALWAYS included regardless of keywords. Use sparingly — constant entries always take up space in the AI's memory."
                        checked: editor.constant
                        onToggled: checked => editor.constant = checked
                    }
                }
            }
        }
    }
}
