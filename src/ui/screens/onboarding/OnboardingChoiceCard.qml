import QtQuick
import QtQuick.Layouts
import Loomwell

// A card to choose: icon, name and a description of up to two lines; the chosen one is tinted,
// has a stronger accent border and a check mark.
LoomwellCard {
    id: choice

    property string iconName
    property string title
    property string description
    property bool selected: false
    property int descriptionLines: 2

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 2 * padding
    tappable: true
    color: selected ? Theme.alpha(Theme.primaryGold, 0.1) : Theme.cardBg
    border.width: selected ? 1.5 : 0.5
    border.color: selected ? Theme.primaryGold : Theme.border
    Accessible.name: title
    Accessible.checkable: true
    Accessible.checked: selected

    RowLayout {
        id: row
        width: parent.width
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 44
            implicitHeight: 44
            radius: 12
            color: Theme.alpha(Theme.primaryGold, choice.selected ? 0.2 : 0.1)

            MaterialIcon {
                anchors.centerIn: parent
                name: choice.iconName
                size: 24
                color: Theme.primaryGold
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            ThemedText {
                Layout.fillWidth: true
                text: choice.title
                textStyle: "titleSmall"
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }

            ThemedText {
                Layout.fillWidth: true
                text: choice.description
                textStyle: "bodySmall"
                wrapMode: Text.WordWrap
                maximumLineCount: choice.descriptionLines
                elide: Text.ElideRight
            }
        }

        MaterialIcon {
            objectName: "choiceCheck"
            Layout.alignment: Qt.AlignVCenter
            visible: choice.selected
            name: "check_circle"
            size: 24
            color: Theme.primaryGold
        }
    }
}
