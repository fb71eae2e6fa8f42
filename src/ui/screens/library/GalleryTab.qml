import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The Gallery tab: every character as a card, searched and sorted, with the import and create
// buttons. A card opens the character's sheet; card files dropped on the window are imported.
ScreenPage {
    id: screen

    property bool active: false
    property bool searchOpen: gallery.searchQuery.length > 0

    function openSearch() {
        searchOpen = true
    }

    function closeSearch() {
        searchOpen = false
        gallery.searchQuery = ""
    }

    function openDetail(characterId) {
        detailSheet.openFor(characterId)
    }

    objectName: "galleryScreen"
    title: "Gallery"
    canGoBack: false
    viewModel: GalleryModel {
        id: gallery
    }
    loadingPlaceholder: ShimmerListLoading {
        rowCount: 5
        extraBottomPadding: 80
    }
    surfaces: ({
            "sources": () => sourcesSheet.open(),
            "sort": () => sortMenu.popup(sortButton, 0, sortButton.height),
            "search": () => {
                screen.openSearch()
            },
            "detail": () => {
                if (list.count > 0)
                    screen.openDetail(list.itemAtIndex(0).characterId)
            }
        })

    titleContent: searchOpen ? searchField : null

    Component {
        id: searchField
        TextField {
            objectName: "gallerySearch"
            text: gallery.searchQuery
            placeholderText: "Search characters..."
            placeholderTextColor: Theme.textTertiary
            color: Theme.textPrimary
            font.family: Theme.uiFont
            font.pixelSize: 16
            background: null
            selectByMouse: true
            onTextEdited: gallery.searchQuery = text
            Component.onCompleted: Qt.callLater(forceActiveFocus)
            Keys.onEscapePressed: screen.closeSearch()
        }
    }

    actions: [
        IconButton {
            objectName: "sourcesButton"
            iconName: "help_outline"
            label: "Where to find characters"
            onClicked: sourcesSheet.open()
        },
        IconButton {
            objectName: "searchToggle"
            iconName: screen.searchOpen ? "close" : "search"
            label: screen.searchOpen ? "Close search" : "Search characters"
            onClicked: screen.searchOpen ? screen.closeSearch() : screen.openSearch()
        },
        IconButton {
            id: sortButton
            objectName: "sortButton"
            iconName: "sort"
            label: "Sort by"
            onClicked: sortMenu.popup(sortButton, 0, sortButton.height)

            LoomwellMenu {
                id: sortMenu
                LoomwellMenuItem {
                    objectName: "sortName"
                    text: "Name"
                    iconName: "sort_by_alpha"
                    selected: gallery.sortOption === GalleryModel.Name
                    onTriggered: gallery.sortOption = GalleryModel.Name
                }
                LoomwellMenuItem {
                    objectName: "sortImportDate"
                    text: "Import date"
                    iconName: "calendar_today"
                    selected: gallery.sortOption === GalleryModel.ImportDate
                    onTriggered: gallery.sortOption = GalleryModel.ImportDate
                }
                LoomwellMenuItem {
                    objectName: "sortLastChatted"
                    text: "Last chatted"
                    iconName: "chat_bubble_outline"
                    selected: gallery.sortOption === GalleryModel.LastChatted
                    onTriggered: gallery.sortOption = GalleryModel.LastChatted
                }
            }
        }
    ]

    Item {
        anchors.fill: parent

        EmptyStateWidget {
            objectName: "galleryNoResults"
            anchors.fill: parent
            visible: gallery.empty && gallery.searchQuery.length > 0
            iconName: "search_off"
            title: "No results"
            subtitle: "Try a different search term."
        }

        EmptyStateWidget {
            objectName: "galleryEmpty"
            anchors.fill: parent
            visible: gallery.empty && gallery.searchQuery.length === 0
            iconName: "menu_book"
            title: "No characters yet"
            subtitle: "Import a character card to get started."

            LoomwellButton {
                objectName: "emptyImport"
                variant: "gold"
                iconName: "download"
                text: "Import Character"
                loading: gallery.importing
                onClicked: gallery.importCharacter()
            }
        }

        ListView {
            id: list
            objectName: "galleryList"
            anchors.fill: parent
            visible: !gallery.empty
            clip: true
            spacing: 8
            topMargin: 8
            bottomMargin: 80
            model: gallery.characters
            reuseItems: true
            cacheBuffer: 400
            ScrollBar.vertical: ScrollBar {}

            delegate: TapScale {
                id: wrapper

                required property int index
                required property var characterId
                required property string name
                required property string preview
                required property string avatarPath
                required property var shownTags
                required property int moreTags

                objectName: "character_" + name
                x: 16
                width: ListView.view.width - 32
                height: card.implicitHeight
                onTapped: screen.openDetail(characterId)

                // A character that arrives while the gallery is open (an import, a new one)
                // fades and slides in once; the cards there at first never do.
                function arrive() {
                    if (gallery.arrives(characterId) && !App.reduceAnimations)
                        entrance.restart()
                }
                Component.onCompleted: arrive()
                ListView.onReused: arrive()

                transform: Translate {
                    id: shift
                }

                ParallelAnimation {
                    id: entrance
                    NumberAnimation {
                        target: wrapper
                        property: "opacity"
                        from: 0
                        to: 1
                        duration: 200
                        easing.type: Easing.OutCubic
                    }
                    NumberAnimation {
                        target: shift
                        property: "y"
                        from: 24
                        to: 0
                        duration: 200
                        easing.type: Easing.OutCubic
                    }
                }

                CharacterCard {
                    id: card
                    width: wrapper.width
                    index: wrapper.index
                    name: wrapper.name
                    preview: wrapper.preview
                    avatarPath: wrapper.avatarPath
                    shownTags: wrapper.shownTags
                    moreTags: wrapper.moreTags
                }
            }
        }

        Column {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 16
            spacing: 8

            FloatingAddButton {
                objectName: "createCharacter"
                anchors.horizontalCenter: parent.horizontalCenter
                floating: false
                small: true
                iconName: "edit"
                label: "Create character"
                onClicked: Navigation.pushNamed("characterCreate")
            }
            FloatingAddButton {
                objectName: "importCharacter"
                floating: false
                iconName: "download"
                label: "Import character"
                onClicked: gallery.importCharacter()
            }
        }

        // Card files dropped on the gallery are imported as the import button would.
        DropArea {
            id: drop
            objectName: "galleryDrop"
            anchors.fill: parent
            keys: ["text/uri-list"]
            onDropped: drop => {
                if (!drop.hasUrls)
                    return
                gallery.importFiles(drop.urls)
                drop.acceptProposedAction()
            }

            Rectangle {
                anchors.fill: parent
                anchors.margins: 8
                visible: drop.containsDrag
                radius: 16
                color: Theme.alpha(Theme.primaryGold, 0.08)
                border.width: 2
                border.color: Theme.alpha(Theme.primaryGold, 0.6)

                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    MaterialIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "download"
                        size: 48
                        color: Theme.primaryGold
                    }
                    ThemedText {
                        text: "Drop character cards to import them"
                        textStyle: "titleSmall"
                        color: Theme.primaryGold
                    }
                }
            }
        }
    }

    CharacterSourcesSheet {
        id: sourcesSheet
    }

    CharacterDetailSheet {
        id: detailSheet
    }
}
