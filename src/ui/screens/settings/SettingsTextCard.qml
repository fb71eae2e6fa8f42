import QtQuick
import QtQuick.Layouts
import Loomwell

// A card holding one text setting: its title, what leaving it empty means, and the field,
// which shows `value` and reports what is typed.
LoomwellCard {
    id: card

    property string title
    property string subtitle
    property string value
    property string hint
    property string fieldName
    property int minLines: 1
    property int maxLines: 1
    readonly property bool fieldFocused: field.input ? field.input.activeFocus : false

    signal edited(string text)
    signal accepted

    Layout.fillWidth: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 8

        ThemedText {
            text: card.title
            textStyle: "titleSmall"
        }
        ThemedText {
            Layout.fillWidth: true
            text: card.subtitle
            textStyle: "bodySmall"
            color: Theme.textTertiary
            wrapMode: Text.WordWrap
        }
        LoomwellTextField {
            id: field
            objectName: card.fieldName
            Layout.fillWidth: true
            hint: card.hint
            minLines: card.minLines
            maxLines: card.maxLines
            onEdited: text => card.edited(text)
            onAccepted: card.accepted()
            Binding on text {
                value: card.value
            }
        }
    }
}
