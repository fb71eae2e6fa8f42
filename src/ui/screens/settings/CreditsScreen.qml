import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Loomwell

// The people behind the app and the authors of the built-in prompts.
ScreenPage {
    id: screen

    property var route

    objectName: "creditsScreen"
    title: "Credits"

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 8

            SectionHeading {
                Layout.topMargin: 8
                title: "Loomwell"
                subtitle: "AI Roleplay Platform"
            }

            SettingsSection {
                Layout.fillWidth: true
                sideMargin: 0
                header: "Team"
                CreditTile {
                    iconName: "star"
                    name: ProjectCredits.creatorName
                    role: "Creator of Loomwell"
                }
                CreditTile {
                    iconName: "people"
                    name: ProjectCredits.communityManagerName
                    role: "Community Manager"
                }
            }

            SettingsSection {
                Layout.fillWidth: true
                sideMargin: 0
                header: "Prompt Authors"
                CreditTile {
                    objectName: "harborLampAuthor"
                    iconName: "nightlight"
                    name: ProjectCredits.harborLampAuthorName
                    role: "System prompt author"
                    link: ProjectCredits.harborLampAuthorUrl
                }
                CreditTile {
                    objectName: "paprikaAuthor"
                    iconName: "restaurant"
                    name: ProjectCredits.paprikaAuthorName
                    role: "System prompt author"
                    link: ProjectCredits.paprikaAuthorUrl
                }
            }

            LoomwellCard {
                Layout.fillWidth: true
                Layout.topMargin: 16
                ThemedText {
                    id: thanks
                    width: parent.width
                    text: "Thank you to the authors of Harbor-Lamp and Paprika for letting their prompts ship with Loomwell as built-in presets."
                    textStyle: "bodyMedium"
                    color: Theme.textSecondary
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
