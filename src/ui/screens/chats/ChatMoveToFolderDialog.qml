import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Moves a selection of chats into one folder, or out of every folder. openFor(chatIds,
// folderId) with the folder chosen at first (0: "Unfiled"); `moved(count)` once they moved.
LoomwellFormDialog {
    id: dialog

    objectName: "chatMoveDialog"
    signal moved(int count)

    function openFor(chatIds, folderId) {
        mover.openFor(chatIds, folderId)
        open()
    }

    title: "Move " + mover.chatCount + " chats"
    confirmText: "Move"
    confirmEnabled: !mover.busy && mover.foldersLoaded
    cancelEnabled: !mover.busy
    closePolicy: mover.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    onConfirmed: mover.move()
    onClosed: mover.close()

    ChatMoveModel {
        id: mover
        onFinished: count => {
                        dialog.close()
                        dialog.moved(count)
                    }
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: 120
        visible: !mover.foldersLoaded

        ProgressRing {
            anchors.centerIn: parent
            visible: mover.loadError.length === 0
        }
        ThemedText {
            anchors.centerIn: parent
            width: parent.width
            visible: mover.loadError.length > 0
            text: mover.loadError
            textStyle: "bodyMedium"
            color: Theme.error
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
    }

    ListView {
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, 320)
        visible: mover.foldersLoaded
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: [{
                "folderId": 0,
                "name": "Unfiled"
            }].concat(mover.folders)
        ScrollBar.vertical: ScrollBar {}
        delegate: LoomwellRadioRow {
            required property var modelData
            objectName: "moveTarget_" + modelData.name
            width: ListView.view.width
            text: modelData.name
            checked: mover.target === modelData.folderId
            enabled: !mover.busy
            onChosen: mover.target = modelData.folderId
        }
    }

    ThemedText {
        objectName: "moveError"
        Layout.fillWidth: true
        visible: mover.moveError.length > 0
        text: mover.moveError
        textStyle: "bodySmall"
        color: Theme.error
        wrapMode: Text.WordWrap
    }
}
