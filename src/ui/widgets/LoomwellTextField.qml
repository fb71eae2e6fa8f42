import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// A form field: label, a filled rounded box (several lines when maxLines > 1), hint, helper
// text and an optional trailing button. `validator` is a function from the text to an error
// text (or "" / undefined when fine), run by validate() when the form is checked.
ColumnLayout {
    id: field

    property string text
    property string label
    property string hint
    property string helperText
    property int maxLines: 1
    property int minLines: 1
    property bool obscureText: false
    property int inputMethodHints: Qt.ImhNone
    property var validator: null
    property var inputValidator: null
    property int maximumLength: 32767
    property Component trailing: null
    property bool autofocus: false
    // An error found outside the field (a store refusing the name, say), shown as validate()'s.
    property string externalError: ""
    readonly property string errorText: m_error
    readonly property string shownError: m_error !== "" ? m_error : externalError
    readonly property bool multiline: maxLines > 1 || minLines > 1
    readonly property Item input: editorLoader.item

    property string m_error: ""

    signal edited(string text)
    signal accepted

    function validate() {
        const result = validator ? validator(text) : ""
        m_error = result ? String(result) : ""
        return m_error === ""
    }

    spacing: 6
    Accessible.name: label

    onTextChanged: {
        if (input && input.text !== text)
            input.text = text
    }

    ThemedText {
        objectName: "fieldLabel"
        text: field.label
        textStyle: "bodyMedium"
        color: editorLoader.item && editorLoader.item.activeFocus ? Theme.primaryGold : Theme.textSecondary
        visible: text !== ""
    }

    Rectangle {
        Layout.fillWidth: true
        implicitWidth: 280
        implicitHeight: Math.max(48, editorLoader.implicitHeight + 28)
        radius: 12
        color: Theme.surfaceBg
        border.width: editorLoader.item && editorLoader.item.activeFocus ? 1.5 : 1
        border.color: field.shownError !== "" ? Theme.error : editorLoader.item && editorLoader.item.activeFocus ? Theme.primaryGold : Theme.border

        Loader {
            id: editorLoader
            anchors.left: parent.left
            anchors.right: trailingLoader.left
            anchors.leftMargin: 16
            anchors.rightMargin: trailingLoader.item ? 4 : 16
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: field.multiline ? areaEditor : lineEditor
            onLoaded: {
                item.text = field.text
                if (field.autofocus)
                    item.forceActiveFocus()
            }
        }

        Loader {
            id: trailingLoader
            anchors.right: parent.right
            anchors.rightMargin: item ? 4 : 0
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: field.trailing
            width: item ? item.implicitWidth : 0
        }
    }

    ThemedText {
        objectName: "fieldHelper"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        text: field.shownError !== "" ? field.shownError : field.helperText
        textStyle: "bodySmall"
        color: field.shownError !== "" ? Theme.error : Theme.textTertiary
        wrapMode: Text.WordWrap
        maximumLineCount: 3
        elide: Text.ElideRight
        visible: text !== ""
    }

    Component {
        id: lineEditor
        TextField {
            placeholderText: field.hint
            placeholderTextColor: Theme.textTertiary
            echoMode: field.obscureText ? TextInput.Password : TextInput.Normal
            inputMethodHints: field.inputMethodHints
            validator: field.inputValidator
            maximumLength: field.maximumLength
            font: Theme.bodyMedium
            color: Theme.textPrimary
            selectionColor: Theme.primaryGold
            selectedTextColor: Theme.scaffoldBg
            padding: 0
            background: null
            Accessible.name: field.label
            onTextEdited: {
                field.text = text
                field.edited(text)
            }
            onAccepted: field.accepted()
        }
    }

    Component {
        id: areaEditor
        TextArea {
            id: area
            readonly property real lineHeight: fontMetrics.lineSpacing
            // The control's own placeholder stays on one line and is cut off; the hint of a
            // field of several lines wraps like its text (see areaHint).
            inputMethodHints: field.inputMethodHints
            font: Theme.bodyMedium
            color: Theme.textPrimary
            selectionColor: Theme.primaryGold
            selectedTextColor: Theme.scaffoldBg
            wrapMode: TextEdit.Wrap
            padding: 0
            background: null
            implicitHeight: Math.min(Math.max(contentHeight, field.minLines * lineHeight), field.maxLines * lineHeight)
            clip: true
            Accessible.name: field.label
            onTextChanged: {
                if (text.length > field.maximumLength)
                    remove(field.maximumLength, text.length)
                if (field.text !== text) {
                    field.text = text
                    field.edited(text)
                }
            }
            FontMetrics {
                id: fontMetrics
                font: area.font
            }
            Text {
                objectName: "areaHint"
                x: area.leftPadding
                y: area.topPadding
                width: area.width - area.leftPadding - area.rightPadding
                text: field.hint
                textFormat: Text.PlainText
                font: area.font
                color: Theme.textTertiary
                wrapMode: Text.Wrap
                maximumLineCount: Math.max(field.minLines, field.maxLines)
                elide: Text.ElideRight
                visible: area.length === 0 && area.preeditText === ""
            }
        }
    }
}
