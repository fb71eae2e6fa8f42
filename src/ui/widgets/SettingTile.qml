import QtQuick
import QtQuick.Layouts
import Loomwell

// One row of a settings list: icon, title, optional subtitle, and at the end the given control,
// or a chevron when the row itself opens something.
Item {
    id: tile

    property string iconName
    property string title
    property string subtitle
    property Component trailing: null
    property bool tappable: false

    signal tapped

    implicitWidth: 360
    implicitHeight: Math.max(subtitle !== "" ? 72 : 56, row.implicitHeight + 8)
    Accessible.role: tappable ? Accessible.Button : Accessible.ListItem
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: if (tappable) tile.tapped()

    InkRipple {
        radius: 0
        color: Theme.primaryGold
        pressed: touch.pressed
        hovered: touch.containsMouse
        visible: tile.tappable
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        enabled: tile.tappable
        hoverEnabled: enabled
        onClicked: tile.tapped()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        spacing: 16

        MaterialIcon {
            name: tile.iconName
            size: 24
            color: Theme.primaryGold
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            ThemedText {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.title
                textStyle: "titleSmall"
                elide: Text.ElideRight
            }

            ThemedText {
                objectName: "tileSubtitle"
                Layout.fillWidth: true
                text: tile.subtitle
                textStyle: "bodySmall"
                wrapMode: Text.WordWrap
                visible: tile.subtitle !== ""
            }
        }

        Loader {
            objectName: "tileTrailing"
            sourceComponent: tile.trailing
            visible: tile.trailing !== null
        }

        MaterialIcon {
            objectName: "tileChevron"
            name: "chevron_right"
            size: 24
            visible: tile.trailing === null && tile.tappable
        }
    }
}
