import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// A lorebook's settings in a bottom sheet: name, description, global, scan depth, token budget,
// time to live and recursive scanning. Opened without a lorebook it creates one.
BottomSheet {
    id: sheet

    // Whether the sheet edits a stored lorebook (known when it opens, before that loads).
    property bool editing: false

    function openFor(lorebookId) {
        editing = lorebookId > 0
        settings.begin(lorebookId > 0 ? lorebookId : 0)
        nameField.m_error = ""
        flick.contentY = 0
        open()
    }

    function save() {
        if (!form.validate())
            return
        settings.save()
    }

    objectName: "lorebookSettingsSheet"
    cornerRadius: 20
    maxHeightRatio: 0.9

    LorebookSettingsModel {
        id: settings
        onFinished: sheet.close()
        onNotice: (text, tone) => App.notices.showInTone(text, tone, 4000)
    }

    Flickable {
        id: flick
        width: parent.width
        height: Math.min(contentHeight, sheet.availableBodyHeight)
        contentWidth: width
        contentHeight: form.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        enabled: settings.status === ScreenModel.Ready

        LoomwellForm {
            id: form
            x: 20
            width: flick.width - 40
            spacing: 16

            ThemedText {
                objectName: "lorebookSheetTitle"
                text: sheet.editing ? "Edit Lorebook" : "New Lorebook"
                textStyle: "titleMedium"
            }

            LoomwellTextField {
                id: nameField
                objectName: "lorebookName"
                Layout.fillWidth: true
                label: "Name"
                hint: "Lorebook name"
                validator: text => settings.validateName(text)
                Binding on text {
                    value: settings.name
                }
                onEdited: text => settings.name = text
                onAccepted: descriptionField.input.forceActiveFocus()
            }

            LoomwellTextField {
                id: descriptionField
                objectName: "lorebookDescription"
                Layout.fillWidth: true
                label: "Description"
                hint: "Optional description"
                minLines: 2
                maxLines: 2
                Binding on text {
                    value: settings.description
                }
                onEdited: text => settings.description = text
            }

            LorebookSwitchRow {
                objectName: "lorebookGlobal"
                Layout.fillWidth: true
                title: "Global Lorebook"
                explanation: "A global lorebook is active in ALL chats automatically. Non-global lorebooks must be linked to specific chats."
                checked: settings.isGlobal
                onToggled: checked => settings.isGlobal = checked
            }

            LorebookSliderRow {
                objectName: "lorebookScanDepth"
                Layout.fillWidth: true
                label: "Scan Depth"
                from: 1
                to: 10
                steps: 9
                value: settings.scanDepth
                onMoved: value => settings.scanDepth = value
            }

            LorebookSliderRow {
                objectName: "lorebookTokenBudget"
                Layout.fillWidth: true
                label: "Token Budget"
                from: 500
                to: 10000
                steps: 19
                value: settings.tokenBudget
                onMoved: value => settings.tokenBudget = value
            }

            LorebookSliderRow {
                objectName: "lorebookTtl"
                Layout.fillWidth: true
                label: "TTL (Turns to Live)"
                from: 1
                to: 20
                steps: 19
                value: settings.ttl
                onMoved: value => settings.ttl = value
            }

            LorebookSwitchRow {
                objectName: "lorebookRecursive"
                Layout.fillWidth: true
                title: "Recursive Scanning"
                explanation: "Activated entries can trigger other entries up to 3 passes deep, finding related lore automatically."
                checked: settings.recursiveScanning
                onToggled: checked => settings.recursiveScanning = checked
            }

            LoomwellButton {
                objectName: "saveLorebook"
                Layout.fillWidth: true
                Layout.topMargin: 8
                implicitHeight: 48
                variant: "gold"
                text: sheet.editing ? "Save Changes" : "Create"
                loading: settings.saving
                onClicked: sheet.save()
            }
        }
    }
}
