import QtQuick
import QtQuick.Layouts
import Loomwell

// One text of the character sheet: a small caption over a bordered box holding the text.
ColumnLayout {
    id: section

    property string title
    default property alias content: box.data

    Layout.fillWidth: true
    spacing: 6

    ThemedText {
        text: section.title
        font.family: Theme.uiFont
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 0.5
        color: Theme.textTertiary
    }
    Rectangle {
        Layout.fillWidth: true
        implicitWidth: 200
        implicitHeight: box.childrenRect.height + 24
        radius: 8
        color: Theme.cardBg
        border.width: 0.5
        border.color: Theme.border

        Item {
            id: box
            x: 12
            y: 12
            width: parent.width - 24
        }
    }
}
