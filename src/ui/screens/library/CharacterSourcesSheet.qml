import QtQuick
import QtQuick.Layouts
import Loomwell

// Where character cards come from: a recommended collection and a community card site, each
// opened in the browser, with a word of warning about their content.
BottomSheet {
    id: sheet

    objectName: "sourcesSheet"
    cornerRadius: 20

    function openLink(url) {
        // A page the desktop cannot open is ignored.
        Qt.openUrlExternally(url)
    }

    component LinkRow: Rectangle {
        id: row

        property string iconName
        property string title
        property string subtitle
        property string url
        property bool highlighted: false

        Layout.fillWidth: true
        implicitHeight: rowLayout.implicitHeight + 24
        radius: 12
        color: highlighted ? Theme.alpha(Theme.primaryGold, 0.08) : "transparent"
        border.width: highlighted ? 0.5 : 0
        border.color: Theme.alpha(Theme.primaryGold, 0.3)
        Accessible.role: Accessible.Link
        Accessible.name: title

        RowLayout {
            id: rowLayout
            anchors.fill: parent
            anchors.margins: 12
            spacing: 12
            MaterialIcon {
                name: row.iconName
                size: row.highlighted ? 28 : 22
                color: row.highlighted ? Theme.primaryGold : Theme.textSecondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                ThemedText {
                    Layout.fillWidth: true
                    text: row.title
                    font.family: Theme.uiFont
                    font.pixelSize: 15
                    font.weight: row.highlighted ? Font.Bold : Font.Medium
                    color: row.highlighted ? Theme.primaryGold : Theme.textPrimary
                    elide: Text.ElideRight
                }
                ThemedText {
                    Layout.fillWidth: true
                    text: row.subtitle
                    font: Theme.bodySmall
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }
            }
            MaterialIcon {
                name: "open_in_new"
                size: 18
                color: Theme.textTertiary
            }
        }

        InkRipple {
            radius: 12
            color: Theme.primaryGold
            pressed: touch.pressed
            hovered: touch.containsMouse
        }
        MouseArea {
            id: touch
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: sheet.openLink(row.url)
        }
    }

    ColumnLayout {
        x: 24
        width: parent ? parent.width - 48 : 0
        spacing: 12

        ThemedText {
            Layout.fillWidth: true
            text: "Where to Find Characters"
            textStyle: "titleMedium"
            color: Theme.primaryGold
        }
        ThemedText {
            Layout.fillWidth: true
            text: "Loomwell supports Character V2 cards (PNG or JSON format). You can find thousands of community-created characters at:"
            textStyle: "bodyMedium"
            color: Theme.textSecondary
            wrapMode: Text.WordWrap
        }
        LinkRow {
            objectName: "recommendedSource"
            highlighted: true
            iconName: "menu_book"
            title: ProjectCredits.cardCollectionTitle
            subtitle: "Recommended collection"
            url: ProjectCredits.cardCollectionUrl
        }
        LinkRow {
            iconName: "public"
            title: ProjectCredits.cardSiteName
            subtitle: "Browse all community-created characters"
            url: ProjectCredits.cardSiteUrl
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MaterialIcon {
                Layout.alignment: Qt.AlignTop
                name: "warning_amber"
                size: 18
                color: Theme.warning
            }
            ThemedText {
                Layout.fillWidth: true
                text: "These websites may contain NSFW/adult content. Browse at your own discretion."
                textStyle: "bodySmall"
                color: Theme.textSecondary
                wrapMode: Text.WordWrap
            }
        }
        ThemedText {
            Layout.fillWidth: true
            Layout.bottomMargin: 24
            text: "Import character cards using the + button in the gallery. Both PNG (with embedded data) and JSON files are supported."
            textStyle: "bodySmall"
            color: Theme.textTertiary
            wrapMode: Text.WordWrap
        }
    }
}
