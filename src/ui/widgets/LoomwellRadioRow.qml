import QtQuick
import QtQuick.Layouts
import Loomwell

// One choice of a list where exactly one is chosen: a radio mark and its label on a row that
// reacts to a tap anywhere. The caller keeps `checked` in step with the choice.
Item {
    id: row

    property string text
    property bool checked: false

    signal chosen

    implicitWidth: 240
    implicitHeight: 48
    opacity: enabled ? 1 : 0.38
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checked: checked

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.textPrimary
        opacity: tap.pressed ? 0.10 : hover.hovered ? 0.05 : 0
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 16

        MaterialIcon {
            name: row.checked ? "radio_button_checked" : "radio_button_unchecked"
            size: 22
            color: row.checked ? Theme.primaryGold : Theme.textSecondary
        }
        ThemedText {
            Layout.fillWidth: true
            text: row.text
            font.family: Theme.uiFont
            font.pixelSize: 15
            color: Theme.textPrimary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    HoverHandler {
        id: hover
    }
    TapHandler {
        id: tap
        onTapped: row.chosen()
    }
}
