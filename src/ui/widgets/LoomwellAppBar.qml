import QtQuick
import QtQuick.Layouts
import Loomwell

Rectangle {
    id: bar
    property string title
    property bool canGoBack: false
    default property alias actions: actionRow.data
    signal backClicked

    implicitHeight: 56
    color: Theme.surfaceBg

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: bar.canGoBack ? 4 : 16
        anchors.rightMargin: 8
        spacing: 4
        Text {
            visible: bar.canGoBack
            Layout.preferredWidth: 48
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "arrow_back"
            font.family: "Material Icons"
            font.pixelSize: 20
            color: Theme.textPrimary
            MouseArea {
                anchors.fill: parent
                onClicked: bar.backClicked()
            }
        }
        Text {
            Layout.fillWidth: true
            text: bar.title
            font: Theme.titleMedium
            color: Theme.textPrimary
            elide: Text.ElideRight
        }
        Row {
            id: actionRow
        }
    }
}
