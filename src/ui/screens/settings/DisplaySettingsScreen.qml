import QtQuick
import QtQuick.Layouts
import Loomwell

// How the chat behaves on screen: four switches, each a global setting.
SettingsScreen {
    objectName: "displaySettingsScreen"
    title: "Display"
    loadingRows: 4

    SettingsSection {
        Layout.fillWidth: true
        sideMargin: 0

        SettingsSwitchEntry {
            objectName: "showTokenCount"
            iconName: "data_usage"
            title: "Show Token Count"
            subtitle: "Show a counter in the chat that displays how much of the AI's memory you're using. Helpful for seeing when your conversation is getting long."
            setting: "showTokenCount"
        }
        SettingsSwitchEntry {
            objectName: "autoScroll"
            iconName: "vertical_align_bottom"
            title: "Auto-Scroll"
            subtitle: "Automatically scroll to the bottom of the chat when a new message arrives. Turn this off if you prefer to scroll manually."
            setting: "autoScroll"
        }
        SettingsSwitchEntry {
            objectName: "confirmDelete"
            iconName: "delete_outline"
            title: "Confirm Before Delete"
            subtitle: "Show a confirmation dialog before deleting chats, characters, or other items. Keeps you from accidentally losing things."
            setting: "confirmDelete"
        }
        SettingsSwitchEntry {
            objectName: "reduceAnimations"
            iconName: "animation"
            title: "Reduce Animations"
            subtitle: "Simplify theme background effects"
            setting: "reduceAnimations"
        }
    }
}
