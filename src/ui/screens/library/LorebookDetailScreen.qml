import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// One lorebook: its figures above its entries. Add an entry, open one, swipe one away, or edit
// the lorebook's settings.
ScreenPage {
    id: screen

    property var route
    readonly property int lorebookId: route && route.arguments && route.arguments.lorebookId ? Number(route.arguments.lorebookId) : 0

    function addEntry() {
        Navigation.pushNamed("lorebookEntryEdit", {
                                 "lorebookId": screen.lorebookId
                             })
    }

    function askToDelete(id, title, answer) {
        App.confirm("Delete Entry", "Delete \"" + title + "\"? This cannot be undone.", "Delete", yes => {
            answer(yes)
            if (yes && detail)
                detail.deleteEntry(id)
        })
    }

    objectName: "lorebookDetailScreen"
    title: detail.known ? detail.name : "Lorebook"
    viewModel: LorebookDetailModel {
        id: detail
        lorebookId: screen.lorebookId
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 3
    }
    surfaces: ({
            "editSettings": () => settingsSheet.openFor(screen.lorebookId)
        })

    actions: [
        IconButton {
            objectName: "editLorebookSettings"
            iconName: "edit"
            label: "Edit Settings"
            enabled: detail.known
            onClicked: settingsSheet.openFor(screen.lorebookId)
        },
        IconButton {
            objectName: "addEntryAction"
            iconName: "add"
            label: "Add Entry"
            onClicked: screen.addEntry()
        }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "lorebookStats"
            Layout.fillWidth: true
            visible: detail.known
            implicitHeight: badges.implicitHeight + 20
            color: Theme.surfaceBg

            Flow {
                id: badges
                x: 16
                y: 10
                width: parent.width - 32
                spacing: 8

                LorebookStatChip {
                    objectName: "entryCountBadge"
                    text: detail.entryCountText
                    fontSize: 12
                }
                LorebookStatChip {
                    text: "Depth " + detail.scanDepth
                    fontSize: 12
                }
                LorebookStatChip {
                    text: detail.tokenBudget + " tokens"
                    fontSize: 12
                }
                LorebookStatChip {
                    objectName: "globalBadge"
                    visible: detail.isGlobal
                    iconName: "public"
                    text: "Global"
                    tint: Theme.primaryGold
                    fontSize: 12
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            EmptyStateWidget {
                objectName: "entriesEmpty"
                anchors.fill: parent
                visible: detail.empty
                iconName: "article"
                title: "No entries"
                subtitle: "Add entries with keywords that trigger context injection."
            }

            ListView {
                objectName: "entryList"
                anchors.fill: parent
                visible: !detail.empty
                clip: true
                spacing: 8
                topMargin: 16
                bottomMargin: 88
                model: detail.entries
                ScrollBar.vertical: ScrollBar {}

                delegate: LorebookEntryCard {
                    x: 16
                    width: ListView.view.width - 32
                    onClicked: Navigation.pushNamed("lorebookEntryEdit", {
                                                        "lorebookId": screen.lorebookId,
                                                        "entryId": entryId
                                                    })
                    onDeleteRequested: answer => screen.askToDelete(entryId, title, answer)
                }
            }

            FloatingAddButton {
                objectName: "addEntry"
                label: "Add Entry"
                onClicked: screen.addEntry()
            }
        }
    }

    LorebookSettingsSheet {
        id: settingsSheet
    }
}
