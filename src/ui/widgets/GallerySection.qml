import QtQuick
import QtQuick.Layouts
import Loomwell

// A captioned block of the widget gallery.
ColumnLayout {
    property string caption
    default property alias items: body.data

    Layout.fillWidth: true
    spacing: 8

    ThemedText {
        text: parent.caption
        textStyle: "labelSmall"
        font.capitalization: Font.AllUppercase
        Layout.leftMargin: 16
        Layout.topMargin: 12
    }

    ColumnLayout {
        id: body
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        spacing: 12
    }
}
