import QtQuick
import QtQuick.Layouts
import Loomwell

// One row of a settings list: icon, title, optional subtitle, and at the end the given control,
// or a chevron when the row itself opens something.
Item {
    id: tile

    property string iconName
    // Stands in for the icon when set: a colour dot, say.
    property Component leading: null
    property string title
    property string subtitle
    property Component trailing: null
    property bool tappable: false
    // A row that destroys something is drawn in the error colour.
    property bool destructive: false
    // A chosen row of a picker carries a light accent tint and no chevron.
    property bool selected: false
    property bool showChevron: true
    property int subtitleLines: 0

    signal tapped

    implicitWidth: 360
    implicitHeight: Math.max(subtitle !== "" ? 72 : 56, row.implicitHeight + 8)
    Accessible.role: tappable ? Accessible.Button : Accessible.ListItem
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: if (tappable) tile.tapped()

    Rectangle {
        anchors.fill: parent
        visible: tile.selected
        color: Theme.alpha(Theme.primaryGold, 0.1)
    }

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
            color: tile.destructive ? Theme.error : Theme.primaryGold
            visible: tile.leading === null
        }

        Loader {
            objectName: "tileLeading"
            sourceComponent: tile.leading
            visible: tile.leading !== null
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            ThemedText {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.title
                textStyle: "titleSmall"
                color: tile.destructive ? Theme.error : Theme.textPrimary
                elide: Text.ElideRight
            }

            ThemedText {
                objectName: "tileSubtitle"
                Layout.fillWidth: true
                text: tile.subtitle
                textStyle: "bodySmall"
                // Wrap, not WordWrap: one long word (a name, a link) breaks rather than running
                // out of the tile.
                wrapMode: tile.subtitleLines > 0 ? Text.NoWrap : Text.Wrap
                elide: tile.subtitleLines > 0 ? Text.ElideRight : Text.ElideNone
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
            visible: tile.trailing === null && tile.tappable && tile.showChevron
        }
    }
}
