import QtQuick
import QtQuick.Layouts
import Loomwell

// The bulk actions under the chat list in selection mode; none works while nothing is ticked.
Rectangle {
    id: bar

    property bool hasSelection: false

    signal deleteRequested
    signal moveRequested
    signal tagsRequested

    implicitHeight: 64
    color: Theme.surfaceBg

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.divider
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 0

        Item {
            Layout.fillWidth: true
        }
        LoomwellButton {
            objectName: "bulkDelete"
            text: "Delete"
            iconName: "delete"
            variant: "text"
            textColor: Theme.error
            actionEnabled: bar.hasSelection
            onClicked: bar.deleteRequested()
        }
        Item {
            Layout.fillWidth: true
        }
        LoomwellButton {
            objectName: "bulkMove"
            text: "Move"
            iconName: "drive_file_move"
            variant: "text"
            actionEnabled: bar.hasSelection
            onClicked: bar.moveRequested()
        }
        Item {
            Layout.fillWidth: true
        }
        LoomwellButton {
            objectName: "bulkTags"
            text: "Tags"
            iconName: "label"
            variant: "text"
            actionEnabled: bar.hasSelection
            onClicked: bar.tagsRequested()
        }
        Item {
            Layout.fillWidth: true
        }
    }
}
