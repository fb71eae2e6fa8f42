import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The tags of one chat, or of a selection of chats where a tag some of them carry shows as
// mixed. openFor(chatIds, bulk); `saved` fires when something was written.
LoomwellFormDialog {
    id: dialog

    objectName: "chatTagPicker"
    readonly property bool bulk: picker.bulk
    signal saved

    function openFor(chatIds, bulk) {
        picker.openFor(chatIds, bulk)
        open()
    }

    title: picker.title
    confirmText: "Save"
    confirmEnabled: picker.canSave
    cancelEnabled: !picker.saving
    closePolicy: picker.saving ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    onConfirmed: picker.save()
    onClosed: picker.close()

    ChatTagPickerModel {
        id: picker
        onFinished: wasSaved => {
                        dialog.close()
                        if (wasSaved)
                            dialog.saved()
                    }
    }

    TagEditDialog {
        id: newTag
        onFinished: result => picker.addCreatedTag(result)
    }

    // Loading, or a failed load with its retry.
    Item {
        Layout.fillWidth: true
        implicitHeight: 120
        visible: picker.phase !== ChatTagPickerModel.Ready

        ProgressRing {
            anchors.centerIn: parent
            visible: picker.phase === ChatTagPickerModel.LoadingTags
                     || picker.phase === ChatTagPickerModel.LoadingCurrent
        }
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width
            visible: picker.loadError.length > 0
            spacing: 8
            ThemedText {
                objectName: "tagPickerLoadError"
                Layout.fillWidth: true
                text: picker.loadError
                textStyle: "bodyMedium"
                color: Theme.error
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
            LoomwellButton {
                Layout.alignment: Qt.AlignHCenter
                text: "Retry"
                iconName: "refresh"
                variant: "text"
                onClicked: picker.retry()
            }
        }
    }

    ThemedText {
        objectName: "noTagsYet"
        Layout.fillWidth: true
        visible: picker.phase === ChatTagPickerModel.Ready && picker.rows.length === 0
        text: "No tags yet. Create your first tag below."
        textStyle: "bodyMedium"
        color: Theme.textSecondary
        wrapMode: Text.WordWrap
    }

    ListView {
        id: rows
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(contentHeight, 320)
        visible: picker.phase === ChatTagPickerModel.Ready && picker.rows.length > 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: picker.rows
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            id: tagRow
            required property var modelData
            objectName: "tagRow_" + modelData.name
            width: ListView.view.width
            height: 40
            opacity: picker.saving ? 0.5 : 1

            RowLayout {
                anchors.fill: parent
                spacing: 8
                LoomwellCheckBox {
                    objectName: "tagCheck"
                    checkable: false
                    tristate: true
                    padding: 4
                    checkState: tagRow.modelData.state === ChatTagPickerModel.AllChecked ? Qt.Checked : tagRow.modelData.state === ChatTagPickerModel.Mixed ? Qt.PartiallyChecked : Qt.Unchecked
                }
                Rectangle {
                    implicitWidth: 14
                    implicitHeight: 14
                    radius: 7
                    color: tagRow.modelData.color ? tagRow.modelData.color : Theme.primaryGold
                }
                ThemedText {
                    Layout.fillWidth: true
                    text: tagRow.modelData.name
                    textFormat: Text.PlainText
                    font.family: Theme.uiFont
                    font.pixelSize: 15
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            // The whole row ticks, not just the box.
            MouseArea {
                anchors.fill: parent
                enabled: !picker.saving
                cursorShape: Qt.PointingHandCursor
                onClicked: picker.toggle(tagRow.modelData.tagId)
            }
        }
    }

    ThemedText {
        objectName: "tagPickerSaveError"
        Layout.fillWidth: true
        visible: picker.saveError.length > 0
        text: picker.saveError
        textStyle: "bodySmall"
        color: Theme.error
        wrapMode: Text.WordWrap
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.divider
        visible: picker.phase === ChatTagPickerModel.Ready
    }

    LoomwellButton {
        objectName: "newTagButton"
        visible: picker.phase === ChatTagPickerModel.Ready
        text: "New tag"
        iconName: "add"
        variant: "text"
        actionEnabled: !picker.saving
        onClicked: newTag.openFor(null)
    }
}
