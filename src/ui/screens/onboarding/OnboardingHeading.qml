import QtQuick
import QtQuick.Layouts
import Loomwell

// A page's title and the line below it.
ColumnLayout {
    id: heading

    property string title
    property string subtitle

    Layout.fillWidth: true
    spacing: 8

    ThemedText {
        objectName: "pageTitle"
        Layout.fillWidth: true
        text: heading.title
        textStyle: "headlineMedium"
        wrapMode: Text.WordWrap
    }

    ThemedText {
        Layout.fillWidth: true
        visible: heading.subtitle.length > 0
        text: heading.subtitle
        textStyle: "bodyMedium"
        wrapMode: Text.WordWrap
    }
}
