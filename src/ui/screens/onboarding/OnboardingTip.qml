import QtQuick
import QtQuick.Layouts
import Loomwell

// A hint in a lightly tinted, bordered box with an icon in front.
Rectangle {
    id: tip

    property string iconName: "lightbulb"
    property string text
    property color tone: Theme.primaryGold
    property color textColor: Theme.textSecondary

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Theme.alpha(tone, 0.08)
    border.width: 1
    border.color: Theme.alpha(tone, 0.3)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            name: tip.iconName
            size: 20
            color: tip.tone
        }

        ThemedText {
            Layout.fillWidth: true
            text: tip.text
            textStyle: "bodySmall"
            color: tip.textColor
            wrapMode: Text.WordWrap
        }
    }
}
