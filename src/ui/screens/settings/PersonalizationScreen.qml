import QtQuick
import QtQuick.Layouts
import Loomwell

// The look of the app: the theme, and how role-play text is coloured.
SettingsScreen {
    objectName: "personalizationScreen"
    title: "Personalization"

    SectionHeading {
        title: "Themes"
        subtitle: "Set the mood for every conversation"
    }

    ThemePickerCard {
        Layout.fillWidth: true
    }

    SectionHeading {
        Layout.topMargin: 16
        title: "Message Styling"
        subtitle: "Customize how roleplay text appears"
    }

    SyntaxColorSettingsCard {}
}
