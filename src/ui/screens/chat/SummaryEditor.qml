import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// Editing the summary by hand: a plain multi-line field, then "Cancel" and "Save".
ColumnLayout {
    id: editor

    property alias text: field.text

    signal cancelled
    signal saved(string text)

    spacing: 8

    TextArea {
        id: field
        objectName: "summaryEditField"
        Layout.fillWidth: true
        readonly property real lineHeight: fontMetrics.lineSpacing
        Layout.preferredHeight: Math.max(5 * lineHeight, Math.min(10 * lineHeight, contentHeight)) + topPadding + bottomPadding
        placeholderText: "Edit the summary..."
        placeholderTextColor: Theme.textTertiary
        wrapMode: TextEdit.Wrap
        font: Theme.bodyMedium
        color: Theme.textPrimary
        selectionColor: Qt.rgba(Theme.primaryGold.r, Theme.primaryGold.g, Theme.primaryGold.b, 0.4)
        background: null

        FontMetrics {
            id: fontMetrics
            font: field.font
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item {
            Layout.fillWidth: true
        }

        LoomwellButton {
            objectName: "summaryEditCancel"
            text: "Cancel"
            variant: "text"
            onClicked: editor.cancelled()
        }

        LoomwellButton {
            objectName: "summaryEditSave"
            text: "Save"
            onClicked: editor.saved(field.text)
        }
    }
}
