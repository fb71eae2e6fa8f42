import QtQuick
import QtQuick.Layouts
import Loomwell

// What a screen that is not part of this version yet shows instead: a calm note, not an error.
Item {
    id: body

    property string icon: "construction"
    property string title
    property string message: "This part of Loomwell is coming soon."

    objectName: "comingSoon"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 360)
        spacing: 12

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: body.icon
            font.family: "Material Icons"
            font.pixelSize: 64
            color: Theme.textTertiary
            opacity: 0.5
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: body.title
            font: Theme.titleMedium
            color: Theme.textSecondary
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: body.message
            font: Theme.bodySmall
            color: Theme.textSecondary
        }
    }
}
