import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The confirm dialog of destructive actions. confirm(title, message[, action]) opens it and
// answers a promise: true only for the destructive button ("Delete" unless `action` names it);
// "Cancel" and dismissing (Escape, a click outside) answer false, so a caller can never take a
// dismissal for consent.
Dialog {
    id: dialog

    property string message
    property var pendingAnswer: null
    property string actionText: "Delete"

    function confirm(titleText, messageText, actionLabel) {
        answer(false)
        title = titleText
        message = messageText
        actionText = actionLabel || "Delete"
        const promise = new Promise(resolve => dialog.pendingAnswer = resolve)
        open()
        return promise
    }

    function answer(value) {
        const resolve = pendingAnswer
        pendingAnswer = null
        if (resolve)
            resolve(value)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 320, 400)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 16
    onClosed: answer(false)

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.54)
    }

    background: Rectangle {
        radius: 16
        color: Theme.surfaceBg
    }

    header: ThemedText {
        objectName: "dialogTitle"
        text: dialog.title
        textStyle: "headlineMedium"
        wrapMode: Text.WordWrap
        leftPadding: 24
        rightPadding: 24
        topPadding: 24
    }

    contentItem: ThemedText {
        objectName: "dialogMessage"
        text: dialog.message
        textStyle: "bodyMedium"
        wrapMode: Text.WordWrap
    }

    footer: RowLayout {
        spacing: 8

        Item {
            Layout.fillWidth: true
        }

        LoomwellButton {
            objectName: "dialogCancel"
            text: "Cancel"
            variant: "text"
            // The way back reads quieter than the destructive button beside it.
            textColor: Theme.textSecondary
            Layout.bottomMargin: 24
            onClicked: {
                dialog.answer(false)
                dialog.close()
            }
        }

        LoomwellButton {
            id: deleteButton
            objectName: "dialogDelete"
            text: dialog.actionText
            Layout.rightMargin: 24
            Layout.bottomMargin: 24
            onClicked: {
                dialog.answer(true)
                dialog.close()
            }
            background: Rectangle {
                implicitHeight: 48
                radius: 12
                color: Theme.error
                InkRipple {
                    radius: 12
                    color: Theme.scaffoldBg
                    pressed: deleteButton.pressed
                    hovered: deleteButton.hovered
                }
            }
        }
    }
}
