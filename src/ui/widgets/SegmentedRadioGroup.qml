import QtQuick
import QtQuick.Layouts
import Loomwell

// A labelled row of equal segments, one per option ({ value, label }); the selected one is
// tinted with the accent. Tapping a segment reports its value; the owner sets selectedValue.
ColumnLayout {
    id: group

    property string label
    property var options: []
    property string selectedValue

    signal activated(string value)

    spacing: 8

    ThemedText {
        objectName: "segmentedLabel"
        text: group.label
        font.family: Theme.uiFont
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.textSecondary
        visible: text !== ""
    }

    Rectangle {
        Layout.fillWidth: true
        implicitWidth: 300
        implicitHeight: 42
        radius: 8
        color: Theme.surfaceBg
        border.width: 1
        border.color: Theme.border

        Row {
            id: segments
            anchors.fill: parent
            anchors.margins: 1

            Repeater {
                model: group.options

                delegate: Item {
                    id: segment

                    required property var modelData
                    required property int index
                    readonly property bool selected: modelData.value === group.selectedValue
                    readonly property bool first: index === 0
                    readonly property bool last: index === group.options.length - 1

                    objectName: "segment_" + modelData.value
                    width: segments.width / Math.max(1, group.options.length)
                    height: segments.height
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: modelData.label
                    Accessible.checkable: true
                    Accessible.checked: selected
                    Accessible.onPressAction: group.activated(modelData.value)

                    RoundedBox {
                        anchors.fill: parent
                        topLeftRadius: segment.first ? 7 : 0
                        bottomLeftRadius: segment.first ? 7 : 0
                        topRightRadius: segment.last ? 7 : 0
                        bottomRightRadius: segment.last ? 7 : 0
                        color: segment.selected ? Qt.rgba(Theme.primaryGold.r, Theme.primaryGold.g, Theme.primaryGold.b, 0.15) : "transparent"
                        borderColor: segment.selected ? Qt.rgba(Theme.primaryGold.r, Theme.primaryGold.g, Theme.primaryGold.b, 0.4) : "transparent"
                        borderWidth: 1
                        Behavior on color {
                            ColorAnimation {
                                duration: 150
                            }
                        }
                        Behavior on borderColor {
                            ColorAnimation {
                                duration: 150
                            }
                        }
                    }

                    ThemedText {
                        anchors.centerIn: parent
                        width: parent.width - 8
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        text: segment.modelData.label
                        font.family: Theme.uiFont
                        font.pixelSize: 13
                        font.weight: segment.selected ? Font.DemiBold : Font.Normal
                        color: segment.selected ? Theme.primaryGold : Theme.textSecondary
                        Behavior on color {
                            ColorAnimation {
                                duration: 150
                            }
                        }
                    }

                    MouseArea {
                        anchors.fill: parent
                        onClicked: group.activated(segment.modelData.value)
                    }
                }
            }
        }
    }
}
