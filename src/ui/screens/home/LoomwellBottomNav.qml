import QtQuick
import QtQuick.Layouts
import Loomwell

// The home screen's bottom bar: the tabs at equal widths on the surface colour, under a hairline.
Rectangle {
    id: bar

    property var tabs: []
    property int currentIndex: 0
    signal selected(int index)

    objectName: "bottomNav"
    implicitHeight: row.implicitHeight + 8 + 4
    color: Theme.surfaceBg

    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 0.5
        color: Theme.divider
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.bottomMargin: 4
        spacing: 0

        Repeater {
            model: bar.tabs
            NavTab {
                required property var modelData
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: modelData.label
                icon: modelData.icon
                selectedIcon: modelData.selectedIcon
                outlineIcon: !!modelData.outlineIcon
                selected: bar.currentIndex === index
                // Choosing the tab already shown changes nothing.
                onClicked: if (!selected)
                    bar.selected(index)
            }
        }
    }
}
