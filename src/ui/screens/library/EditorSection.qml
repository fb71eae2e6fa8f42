import QtQuick
import QtQuick.Layouts
import Loomwell

// A collapsible group of an editor's fields: its header (icon, title, an arrow that turns when
// open) toggles it, and the fields cross-fade in and out.
ColumnLayout {
    id: section

    property string iconName
    property string title
    property bool expanded: true
    default property alias fields: body.data

    Layout.fillWidth: true
    spacing: 16

    Item {
        objectName: "sectionHeader_" + section.title
        Layout.fillWidth: true
        implicitHeight: 40
        Accessible.role: Accessible.Button
        Accessible.name: section.title
        Accessible.onPressAction: section.expanded = !section.expanded

        RowLayout {
            anchors.fill: parent
            spacing: 8
            MaterialIcon {
                name: section.iconName
                size: 20
                color: Theme.primaryGold
            }
            ThemedText {
                Layout.fillWidth: true
                text: section.title
                textStyle: "titleSmall"
                color: Theme.primaryGold
            }
            MaterialIcon {
                name: "expand_more"
                size: 22
                color: Theme.textSecondary
                rotation: section.expanded ? 180 : 0
                Behavior on rotation {
                    NumberAnimation {
                        duration: App.reduceAnimations ? 0 : 150
                    }
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: section.expanded = !section.expanded
        }
    }

    ColumnLayout {
        id: body
        Layout.fillWidth: true
        spacing: 16
        visible: opacity > 0
        opacity: section.expanded ? 1 : 0
        Behavior on opacity {
            NumberAnimation {
                duration: App.reduceAnimations ? 0 : 250
            }
        }
    }
}
