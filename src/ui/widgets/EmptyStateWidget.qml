import QtQuick
import QtQuick.Layouts
import Loomwell

// What a list shows when it has nothing yet: a large faint icon, a title, a line of help and,
// when given, an action (the children of this item).
Item {
    id: empty

    property string iconName
    property string title
    property string subtitle
    default property alias action: actionHolder.data

    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 64

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, empty.width - 64)
        spacing: 0

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: empty.iconName
            size: 64
            color: Qt.rgba(Theme.textTertiary.r, Theme.textTertiary.g, Theme.textTertiary.b, 0.5)
        }

        ThemedText {
            objectName: "emptyTitle"
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: empty.title
            textStyle: "titleMedium"
            color: Theme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        ThemedText {
            objectName: "emptySubtitle"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: empty.subtitle
            textStyle: "bodySmall"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: text !== ""
        }

        Item {
            id: actionHolder
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            visible: children.length > 0
        }
    }
}
