import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// A dialog that asks for something: a title, its fields, "Cancel" and the confirming button.
// `confirmed` fires when that button is pressed; the caller closes the dialog when what was
// entered is accepted.
Dialog {
    id: dialog

    property string confirmText: "Save"
    property bool confirmEnabled: true
    property bool cancelEnabled: true
    default property alias fields: body.data

    signal confirmed

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 320, 420)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 16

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

    contentItem: ColumnLayout {
        id: body
        spacing: 12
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
            actionEnabled: dialog.cancelEnabled
            Layout.bottomMargin: 24
            onClicked: dialog.close()
        }

        LoomwellButton {
            objectName: "dialogConfirm"
            text: dialog.confirmText
            actionEnabled: dialog.confirmEnabled
            Layout.rightMargin: 24
            Layout.bottomMargin: 24
            onClicked: dialog.confirmed()
        }
    }
}
