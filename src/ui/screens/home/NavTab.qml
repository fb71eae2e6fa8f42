import QtQuick
import QtQuick.Shapes
import Loomwell

// One tab of the bottom bar: the gold indicator, the icon and the label, tappable as a whole.
Item {
    id: tab

    property string label
    property string icon
    property string selectedIcon
    // The icon font has no outline form of this glyph: the unselected icon is drawn as the
    // outline of the selected one.
    property bool outlineIcon: false
    property bool selected: false
    signal clicked

    objectName: "navTab_" + label
    implicitHeight: Math.max(48, column.implicitHeight)

    Accessible.role: Accessible.Button
    Accessible.name: label + " tab"
    Accessible.selected: selected
    Accessible.onPressAction: tab.clicked()

    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: tab.selected ? 24 : 0
            height: 3
            radius: 1.5
            color: Theme.primaryGold
            Behavior on width {
                NumberAnimation {
                    duration: 250
                    easing.type: Easing.OutCubic
                }
            }
        }

        Item {
            width: 1
            height: 4
        }

        // Two glyphs cross-fading, so the change of icon is not a jump.
        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            Text {
                objectName: "navTabIcon"
                anchors.centerIn: parent
                visible: !tab.outlineIcon
                text: tab.icon
                font.family: "Material Icons"
                font.pixelSize: 24
                color: Theme.textTertiary
                opacity: tab.selected ? 0 : 1
                Behavior on opacity {
                    NumberAnimation {
                        duration: 150
                    }
                }
            }
            Shape {
                objectName: "navTabOutlineIcon"
                anchors.fill: parent
                visible: tab.outlineIcon
                opacity: tab.selected ? 0 : 1
                Behavior on opacity {
                    NumberAnimation {
                        duration: 150
                    }
                }
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: Theme.textTertiary
                    strokeWidth: 1.5
                    joinStyle: ShapePath.RoundJoin
                    PathText {
                        text: tab.icon
                        font.family: "Material Icons"
                        font.pixelSize: 24
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                text: tab.selectedIcon
                font.family: "Material Icons"
                font.pixelSize: 24
                color: Theme.primaryGold
                opacity: tab.selected ? 1 : 0
                Behavior on opacity {
                    NumberAnimation {
                        duration: 150
                    }
                }
            }
        }

        Item {
            width: 1
            height: 4
        }

        ThemedText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: tab.label
            font.family: Theme.uiFont
            font.pixelSize: 11
            font.weight: tab.selected ? Font.DemiBold : Font.Medium
            color: tab.selected ? Theme.primaryGold : Theme.textTertiary
            Behavior on color {
                ColorAnimation {
                    duration: 150
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: tab.clicked()
    }
}
