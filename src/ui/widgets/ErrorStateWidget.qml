import QtQuick
import QtQuick.Layouts
import Loomwell

Item {
    id: state
    property string icon: "error_outline"
    property string title
    property string message

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 360)
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 72
            height: 72
            radius: 36
            color: Qt.alpha(Theme.error, 0.1)
            Text {
                anchors.centerIn: parent
                text: state.icon
                font.family: "Material Icons"
                font.pixelSize: 36
                color: Theme.error
            }
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: state.title
            font: Theme.titleMedium
            color: Theme.textPrimary
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: state.message
            font: Theme.bodySmall
            color: Theme.textSecondary
        }
    }
}
