import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The user's personas: what a persona is, the list with the default starred, and the add
// button. A tile opens the editor; its menu (or a long press) sets the default, edits or
// deletes.
ScreenPage {
    id: screen

    property var route

    function edit(id) {
        Navigation.pushNamed("personaEdit", { "id": id })
    }

    function askToDelete(id, name) {
        App.confirm("Delete Persona", "Are you sure you want to delete \"" + name + "\"? This cannot be undone.", "Delete", yes => {
            if (yes)
                personas.remove(id)
        })
    }

    objectName: "personasScreen"
    title: "Personas"
    viewModel: PersonasModel {
        id: personas
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 5
        extraBottomPadding: 80
    }
    surfaces: ({
            "actions": () => actionSheet.openFor(1, "Persona")
        })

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
                    name: "person_outline"
                    size: 24
                    color: Theme.primaryGold
                }
                ThemedText {
                    Layout.fillWidth: true
                    text: "A persona is your in-character identity — the name and description the AI sees for \"you\" in conversations. Create different personas for different roleplay scenarios, and switch between them anytime."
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
                objectName: "personasEmpty"
                anchors.fill: parent
                visible: personas.empty
                iconName: "person_outline"
                title: "No personas yet"
                subtitle: "Create a persona to represent yourself in chats."
            }

            ListView {
                id: list
                objectName: "personaList"
                anchors.fill: parent
                visible: !personas.empty
                clip: true
                spacing: 8
                topMargin: 8
                bottomMargin: 80
                model: personas.personas
                ScrollBar.vertical: ScrollBar {}

                delegate: LoomwellCard {
                    id: tile
                    required property var personaId
                    required property string name
                    required property string subtitle
                    required property bool isDefault
                    objectName: "persona_" + name
                    x: 16
                    width: ListView.view.width - 32
                    padding: 0
                    tappable: true
                    longPressable: true
                    onTapped: screen.edit(personaId)
                    onLongPressed: actionSheet.openFor(personaId, name)

                    SettingTile {
                        width: parent.width
                        iconName: "person_outline"
                        title: tile.name
                        subtitle: tile.subtitle
                        trailing: Row {
                            spacing: 0
                            MaterialIcon {
                                objectName: "defaultStar"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: tile.isDefault
                                name: "star"
                                size: 18
                                color: Theme.primaryGold
                            }
                            Item {
                                visible: tile.isDefault
                                width: 8
                                height: 1
                            }
                            IconButton {
                                objectName: "personaMenu"
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: "more_vert"
                                iconSize: 24
                                iconColor: Theme.textTertiary
                                label: "Persona actions"
                                onClicked: menu.popup()
                                LoomwellMenu {
                                    id: menu
                                    LoomwellMenuItem {
                                        objectName: "menuSetDefault"
                                        text: "Set as Default"
                                        iconName: "star_outline"
                                        onTriggered: personas.setDefault(tile.personaId)
                                    }
                                    LoomwellMenuItem {
                                        text: "Edit"
                                        iconName: "edit"
                                        onTriggered: screen.edit(tile.personaId)
                                    }
                                    LoomwellMenuItem {
                                        objectName: "menuDelete"
                                        text: "Delete"
                                        iconName: "delete_outline"
                                        destructive: true
                                        onTriggered: screen.askToDelete(tile.personaId, tile.name)
                                    }
                                }
                            }
                        }
                    }
                }
            }

            FloatingAddButton {
                objectName: "addPersona"
                label: "New persona"
                onClicked: Navigation.pushNamed("personaEdit")
            }
        }
    }

    BottomSheet {
        id: actionSheet

        property var personaId
        property string personaName

        function openFor(id, name) {
            personaId = id
            personaName = name
            open()
        }

        objectName: "personaActions"

        Column {
            width: parent ? parent.width : 0
            SettingTile {
                width: parent.width
                iconName: "star_outline"
                title: "Set as Default"
                tappable: true
                showChevron: false
                onTapped: {
                    actionSheet.close()
                    personas.setDefault(actionSheet.personaId)
                }
            }
            SettingTile {
                width: parent.width
                iconName: "edit"
                title: "Edit"
                tappable: true
                showChevron: false
                onTapped: {
                    actionSheet.close()
                    screen.edit(actionSheet.personaId)
                }
            }
            SettingTile {
                width: parent.width
                iconName: "delete_outline"
                title: "Delete"
                destructive: true
                tappable: true
                showChevron: false
                onTapped: {
                    actionSheet.close()
                    screen.askToDelete(actionSheet.personaId, actionSheet.personaName)
                }
            }
        }
    }
}
