import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Creates a folder or renames one. `openFor(null)` creates, `openFor({ folderId, name })`
// renames; `finished` carries the new folder's id, or -1 after a rename, and is not emitted when
// the dialog is cancelled. A refused name keeps the dialog open with the reason under the field.
LoomwellFormDialog {
    id: dialog

    signal finished(var result)

    function openFor(item) {
        const renaming = !!item && item.folderId > 0
        editor.openFor(renaming ? item.folderId : 0, renaming ? item.name : "")
        nameField.text = editor.initialName
        open()
    }

    objectName: "folderEditDialog"
    title: editor.editing ? "Rename folder" : "New folder"
    confirmText: editor.editing ? "Save" : "Create"
    confirmEnabled: !editor.busy
    cancelEnabled: !editor.busy
    // A store call in flight finishes in the dialog that started it.
    closePolicy: editor.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onConfirmed: editor.submit(nameField.text)
    onOpened: nameField.input.forceActiveFocus()

    FolderEditModel {
        id: editor
        onFinished: result => {
            dialog.close()
            dialog.finished(result)
        }
    }

    LoomwellTextField {
        id: nameField
        objectName: "folderNameField"
        Layout.fillWidth: true
        label: "Folder name"
        maximumLength: editor.maxLength
        autofocus: true
        externalError: editor.nameError
        onAccepted: dialog.confirmed()
    }
}
