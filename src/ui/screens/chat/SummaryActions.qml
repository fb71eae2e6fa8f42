import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The summary sheet's buttons: edit (with a summary), summarise now, and clear (with a summary).
RowLayout {
    id: actions

    property bool hasContent: false
    property bool busy: false

    signal editRequested
    signal summarizeRequested
    signal clearRequested

    spacing: 8

    LoomwellButton {
        objectName: "summaryEdit"
        visible: actions.hasContent
        text: "Edit"
        iconName: "edit"
        variant: "secondary"
        onClicked: actions.editRequested()
    }

    LoomwellButton {
        id: summarize
        objectName: "summarizeNow"
        Layout.fillWidth: true
        text: actions.busy ? "Generating..." : "Summarize Now"
        actionEnabled: !actions.busy
        onClicked: actions.summarizeRequested()

        contentItem: Item {
            implicitWidth: row.implicitWidth
            implicitHeight: Math.max(20, row.implicitHeight)

            Row {
                id: row
                anchors.centerIn: parent
                spacing: 8

                ProgressRing {
                    width: 16
                    height: 16
                    visible: actions.busy
                    color: summarize.foreground
                    anchors.verticalCenter: parent.verticalCenter
                }

                MaterialIcon {
                    name: "auto_awesome"
                    size: 18
                    visible: !actions.busy
                    color: summarize.foreground
                    anchors.verticalCenter: parent.verticalCenter
                }

                ThemedText {
                    text: summarize.text
                    font: summarize.font
                    color: summarize.foreground
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    ToolButton {
        id: clear
        objectName: "summaryClear"
        visible: actions.hasContent
        onClicked: actions.clearRequested()
        Accessible.name: "Clear Summary"

        contentItem: MaterialIcon {
            name: "delete_outline"
            size: 24
            color: Theme.error
        }

        LoomwellToolTip {
            text: "Clear Summary"
            visible: clear.hovered
        }
    }
}
