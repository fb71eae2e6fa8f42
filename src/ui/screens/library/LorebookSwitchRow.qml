import QtQuick
import QtQuick.Layouts
import Loomwell

// A switch with its title and a line of explanation beside it. The owner keeps `checked` and
// hears `toggled` when the user flips it.
RowLayout {
    id: row

    property string title
    property string explanation
    property bool checked: false

    signal toggled(bool checked)

    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

        ThemedText {
            Layout.fillWidth: true
            text: row.title
            textStyle: "titleSmall"
            wrapMode: Text.WordWrap
        }
        ThemedText {
            Layout.fillWidth: true
            text: row.explanation
            textStyle: "bodySmall"
            color: Theme.textTertiary
            wrapMode: Text.WordWrap
            visible: text !== ""
        }
    }

    LoomwellSwitch {
        objectName: row.objectName.length > 0 ? row.objectName + "Switch" : ""
        Layout.alignment: Qt.AlignVCenter
        checked: row.checked
        Accessible.name: row.title
        onToggled: row.toggled(checked)
    }
}
