import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Creates a tag or edits one: its name and its colour from the palette. `openFor(null)`
// creates, `openFor({ tagId, name, color })` edits ("#aarrggbb", or "" for a tag without
// colour); `finished` carries the new tag's id, or -1 after an edit, and is not emitted when the
// dialog is cancelled.
LoomwellFormDialog {
    id: dialog

    signal finished(var result)

    function openFor(item) {
        const editing = !!item && item.tagId > 0
        editor.openFor(editing ? item.tagId : 0, editing ? item.name : "", editing && item.color ? String(item.color) : "")
        nameField.text = editor.initialName
        open()
    }

    objectName: "tagEditDialog"
    title: editor.editing ? "Rename tag" : "New tag"
    confirmText: editor.editing ? "Save" : "Create"
    confirmEnabled: !editor.busy
    cancelEnabled: !editor.busy
    // A store call in flight finishes in the dialog that started it.
    closePolicy: editor.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onConfirmed: editor.submit(nameField.text)
    onOpened: nameField.input.forceActiveFocus()

    TagEditModel {
        id: editor
        onFinished: result => {
            dialog.close()
            dialog.finished(result)
        }
    }

    LoomwellTextField {
        id: nameField
        objectName: "tagNameField"
        Layout.fillWidth: true
        label: "Tag name"
        maximumLength: editor.maxLength
        autofocus: true
        externalError: editor.nameError
        onAccepted: dialog.confirmed()
    }

    ThemedText {
        Layout.topMargin: 4
        text: "Color"
        textStyle: "bodyMedium"
        color: Theme.textSecondary
    }

    Flow {
        objectName: "tagPalette"
        Layout.fillWidth: true
        spacing: 8
        enabled: !editor.busy
        opacity: enabled ? 1 : 0.5

        Repeater {
            model: editor.palette

            Rectangle {
                id: swatch

                required property int index
                required property string modelData
                readonly property bool selected: editor.colorIndex === index
                // A tick that stays readable on light and dark swatches alike.
                readonly property bool light: 0.299 * color.r + 0.587 * color.g + 0.114 * color.b > 0.6

                objectName: "swatch_" + index
                width: 32
                height: 32
                radius: 16
                color: modelData
                border.width: selected ? 3 : 1
                border.color: selected ? Theme.textPrimary : Theme.alpha(Theme.textPrimary, 0.25)
                Accessible.role: Accessible.RadioButton
                Accessible.checked: selected
                Accessible.name: "Color " + (index + 1)
                Accessible.onPressAction: editor.selectColor(index)

                MaterialIcon {
                    anchors.centerIn: parent
                    visible: swatch.selected
                    name: "check"
                    size: 18
                    color: swatch.light ? "#de000000" : "#ffffffff"
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: editor.selectColor(swatch.index)
                }
            }
        }
    }
}
