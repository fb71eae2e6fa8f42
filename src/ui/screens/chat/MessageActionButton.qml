import QtQuick
import QtQuick.Layouts
import Loomwell

// A small text button under a message: an icon and a label in the quiet colour.
Rectangle {
    id: button

    property string iconName
    property string label

    signal activated

    implicitWidth: row.implicitWidth + 12
    implicitHeight: 26
    radius: 8
    color: touch.containsMouse ? Theme.alpha(Theme.textPrimary, 0.06) : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: activated()

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 4
        MaterialIcon {
            name: button.iconName
            size: 14
            color: Theme.textTertiary
        }
        ThemedText {
            text: button.label
            font.family: Theme.labelSmall.family
            font.pixelSize: 11
            color: Theme.textTertiary
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }
}
