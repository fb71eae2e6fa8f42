import QtQuick
import QtQuick.Layouts
import Loomwell

// The eight themes as tiles, each drawn in its own colours; tapping one switches the whole app.
GridLayout {
    id: picker

    columns: width >= 520 ? 4 : 3
    columnSpacing: 12
    rowSpacing: 12

    Repeater {
        model: Theme.themes

        delegate: Rectangle {
            id: tile
            required property var modelData
            readonly property bool active: Theme.themeId === modelData.id

            objectName: "themeTile_" + modelData.id
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            implicitHeight: 96
            radius: 12
            color: modelData.surfaceBg
            border.width: active ? 2 : 1
            border.color: active ? modelData.primaryGold : modelData.border
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.name
            Accessible.checked: active
            Accessible.onPressAction: tile.choose()
            Behavior on border.width {
                NumberAnimation {
                    duration: 200
                }
            }

            function choose() {
                if (!active)
                    Theme.setTheme(modelData.id)
            }

            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 12
                spacing: 8

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 32
                    height: 32
                    radius: 16
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop {
                            position: 0
                            color: tile.modelData.primaryGold
                        }
                        GradientStop {
                            position: 1
                            color: tile.modelData.secondaryAmber
                        }
                    }
                    rotation: 45

                    MaterialIcon {
                        anchors.centerIn: parent
                        rotation: -45
                        name: "check"
                        size: 18
                        color: tile.modelData.scaffoldBg
                        opacity: tile.active ? 1 : 0
                        Behavior on opacity {
                            NumberAnimation {
                                duration: 200
                            }
                        }
                    }
                }

                ThemedText {
                    Layout.fillWidth: true
                    text: tile.modelData.name
                    font.family: Theme.uiFont
                    font.pixelSize: 11
                    color: tile.modelData.textPrimary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            MouseArea {
                anchors.fill: parent
                onClicked: tile.choose()
            }
        }
    }
}
