import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The saved copies of the library, newest first: each with its date, size and what it holds.
// One is taken by hand from the app bar; restoring one asks first, keeps a copy of the library
// as it is now, and then the app starts again on the restored library.
ScreenPage {
    id: screen

    property var route

    function askToRestore(snapshotId, date) {
        App.confirm("Restore Snapshot", "Replace your library with the snapshot of " + date + "? A snapshot of your library as it is now is taken first, so you can go back.", "Restore", yes => {
            if (yes)
                snapshots.restore(snapshotId)
        })
    }

    objectName: "snapshotsScreen"
    title: "Snapshots"
    viewModel: SnapshotsModel {
        id: snapshots
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 4
    }
    surfaces: ({
            "restore": () => {
                if (!snapshots.empty)
                    screen.askToRestore(snapshots.snapshots[0].snapshotId, snapshots.snapshots[0].date)
            }
        })
    actions: IconButton {
        objectName: "takeSnapshot"
        iconName: "add_a_photo"
        label: "Take snapshot now"
        enabled: !snapshots.busy
        onClicked: snapshots.takeSnapshot()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.bottomMargin: 8
            implicitHeight: explanation.implicitHeight + 32
            radius: 12
            color: Theme.alpha(Theme.primaryGold, 0.06)
            border.width: 0.5
            border.color: Theme.alpha(Theme.primaryGold, 0.15)

            RowLayout {
                id: explanation
                anchors.fill: parent
                anchors.margins: 16
                spacing: 8
                MaterialIcon {
                    Layout.alignment: Qt.AlignTop
                    name: "history"
                    size: 24
                    color: Theme.primaryGold
                }
                ThemedText {
                    Layout.fillWidth: true
                    text: "Loomwell keeps a copy of your characters, chats and settings once a day, before an upgrade and before chats are deleted together. Your API key is never part of a snapshot."
                    textStyle: "bodySmall"
                    color: Theme.textSecondary
                    lineHeight: 1.5
                    wrapMode: Text.WordWrap
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyStateWidget {
                objectName: "snapshotsEmpty"
                anchors.fill: parent
                visible: snapshots.empty
                iconName: "history"
                title: "No snapshots yet"
                subtitle: "Take one now to keep a copy of your library."
                LoomwellButton {
                    text: "Take snapshot now"
                    iconName: "add_a_photo"
                    enabled: !snapshots.busy
                    onClicked: snapshots.takeSnapshot()
                }
            }

            ListView {
                id: list
                objectName: "snapshotList"
                anchors.fill: parent
                visible: !snapshots.empty
                clip: true
                spacing: 8
                topMargin: 8
                bottomMargin: 24
                model: snapshots.snapshots
                ScrollBar.vertical: ScrollBar {}

                delegate: LoomwellCard {
                    id: tile

                    required property var modelData

                    objectName: "snapshot_" + modelData.snapshotId
                    x: 16
                    width: ListView.view.width - 32
                    padding: 0
                    tappable: !snapshots.busy
                    onTapped: screen.askToRestore(modelData.snapshotId, modelData.date)

                    SettingTile {
                        width: parent.width
                        iconName: "inventory_2"
                        title: tile.modelData.date
                        subtitle: tile.modelData.characters + (tile.modelData.characters === 1 ? " character" : " characters") + " · " + tile.modelData.chats + (tile.modelData.chats === 1 ? " chat" : " chats") + " · " + tile.modelData.size + "\n" + tile.modelData.reason
                        subtitleLines: 2
                        trailing: IconButton {
                            objectName: "restoreSnapshot"
                            iconName: "restore"
                            iconSize: 24
                            iconColor: Theme.primaryGold
                            label: "Restore"
                            enabled: !snapshots.busy
                            onClicked: screen.askToRestore(tile.modelData.snapshotId, tile.modelData.date)
                        }
                    }
                }
            }

            ProgressRing {
                anchors.centerIn: parent
                visible: snapshots.busy
            }
        }
    }
}
