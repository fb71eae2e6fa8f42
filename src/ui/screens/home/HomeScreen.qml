import QtQuick
import QtQuick.Layouts
import Loomwell

// Home: the gallery, the chat list and the settings hub as three tabs that all stay alive, with
// the bottom bar to switch between them. The chosen tab is kept by Navigation, so it survives
// opening and closing other screens.
Item {
    id: home

    property var route

    objectName: "homeScreen"
    // The screen of the tab shown.
    readonly property Item currentTab: {
        // The count, so that the first tab is found once the repeater has made its loaders.
        const loader = tabRepeater.count > 0 ? tabRepeater.itemAt(tabStack.currentIndex) : null
        return loader ? loader.item : null
    }

    readonly property var tabs: [
        {
            "label": "Gallery",
            "icon": "people_outline",
            "selectedIcon": "people",
            "screen": "../library/GalleryTab.qml"
        },
        {
            "label": "Chats",
            "icon": "chat_bubble_outline",
            "selectedIcon": "chat_bubble",
            "screen": "../chats/ChatsTab.qml"
        },
        {
            "label": "Settings",
            "icon": "settings",
            "selectedIcon": "settings",
            "outlineIcon": true,
            "screen": "../settings/SettingsTab.qml"
        }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackLayout {
            id: tabStack

            objectName: "homeTabs"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: Navigation.homeTabIndex

            // Fades the newly shown tab in; the first showing starts fully opaque.
            onCurrentIndexChanged: fadeIn.restart()
            NumberAnimation {
                id: fadeIn
                target: tabStack
                property: "opacity"
                from: 0
                to: 1
                duration: 150
            }

            Repeater {
                id: tabRepeater
                model: home.tabs
                Loader {
                    required property var modelData
                    required property int index
                    source: modelData.screen
                    // Tickers and animations run only in the tab that is shown.
                    onLoaded: item.active = Qt.binding(() => tabStack.currentIndex === index)
                }
            }
        }

        LoomwellBottomNav {
            Layout.fillWidth: true
            tabs: home.tabs
            currentIndex: Navigation.homeTabIndex
            onSelected: index => Navigation.homeTabIndex = index
        }
    }
}
