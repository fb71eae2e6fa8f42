import QtQuick
import QtQuick.Layouts
import Loomwell

// A centred heading in the accent colour with a line under it.
ColumnLayout {
    id: heading

    property string title
    property string subtitle

    Layout.fillWidth: true
    Layout.bottomMargin: 8
    spacing: 4

    ThemedText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        text: heading.title
        textStyle: "titleMedium"
        color: Theme.primaryGold
    }
    ThemedText {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: heading.subtitle
        textStyle: "bodySmall"
        color: Theme.textSecondary
    }
}
