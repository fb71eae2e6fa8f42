import QtQuick
import QtQuick.Layouts
import Loomwell

// One person of the credits: icon, name and role, and when they have a page, an open-in-new
// icon; tapping such a row opens the page in the browser.
Item {
    id: tile

    property string iconName
    property color iconColor: Theme.primaryGold
    property string name
    property string role
    property string link

    width: parent ? parent.width : 0
    implicitHeight: Math.max(64, row.implicitHeight + 16)
    Accessible.role: link.length > 0 ? Accessible.Link : Accessible.StaticText
    Accessible.name: name + ", " + role

    InkRipple {
        radius: 0
        color: Theme.primaryGold
        pressed: touch.pressed
        hovered: touch.containsMouse
        visible: tile.link.length > 0
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        enabled: tile.link.length > 0
        hoverEnabled: enabled
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        // A page that cannot be opened is ignored.
        onClicked: Qt.openUrlExternally(tile.link)
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16

        MaterialIcon {
            name: tile.iconName
            size: 24
            color: tile.iconColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            ThemedText {
                Layout.fillWidth: true
                text: tile.name
                font.family: Theme.uiFont
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            ThemedText {
                Layout.fillWidth: true
                text: tile.role
                font.family: Theme.uiFont
                font.pixelSize: 13
                color: Theme.textSecondary
                elide: Text.ElideRight
            }
        }
        MaterialIcon {
            visible: tile.link.length > 0
            name: "open_in_new"
            size: 18
            color: Theme.textTertiary
        }
    }
}
