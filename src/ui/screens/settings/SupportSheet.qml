import QtQuick
import QtQuick.Layouts
import Loomwell

// Ways to support the project: the community and the donation page, each opened in the browser.
BottomSheet {
    id: sheet

    objectName: "supportSheet"
    sheetColor: Theme.cardBg

    function openLink(url) {
        close()
        // A page that cannot be opened is ignored.
        Qt.openUrlExternally(url)
    }

    ColumnLayout {
        width: parent ? parent.width : 0
        spacing: 8

        Item {
            implicitHeight: 4
        }
        ThemedText {
            Layout.alignment: Qt.AlignHCenter
            text: "Support Loomwell"
            textStyle: "titleMedium"
            color: Theme.primaryGold
        }
        ThemedText {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            text: "Loomwell is built with love, caffeine, and stubbornness. Here's how you can fuel the fire."
            textStyle: "bodyMedium"
            color: Theme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        SettingTile {
            objectName: "supportDiscord"
            Layout.fillWidth: true
            iconName: "forum"
            title: "Join the Discord"
            subtitle: "Your feedback actually shapes what I build next"
            tappable: true
            onTapped: sheet.openLink(ProjectCredits.communityUrl)
        }
        SettingTile {
            objectName: "supportCoffee"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            iconName: "local_cafe"
            title: "Buy me a coffee"
            subtitle: "Keeps me caffeinated and shipping updates"
            tappable: true
            onTapped: sheet.openLink(ProjectCredits.donationUrl)
        }
    }
}
