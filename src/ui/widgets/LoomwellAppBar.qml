import QtQuick
import QtQuick.Controls
import Loomwell

// The bar above every page: a back arrow when there is somewhere to go back to, the title on
// the left and the page's actions on the right.
Rectangle {
    id: bar

    property string title
    property bool canGoBack: false
    // The leading button's look: the back arrow, or another way out (a close icon ending a mode).
    property string backIcon: "arrow_back"
    property string backLabel: "Back"
    // Stands in for the title text when given (an avatar beside a name, say).
    property Component titleContent: null
    default property alias actions: actionRow.data

    signal back

    implicitHeight: 56
    implicitWidth: 360
    color: Theme.surfaceBg

    ToolButton {
        id: backButton
        objectName: "appBarBack"
        visible: bar.canGoBack
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        Accessible.name: bar.backLabel
        onClicked: bar.back()
        contentItem: MaterialIcon {
            name: bar.backIcon
            size: 20
            color: Theme.textPrimary
        }
        background: Rectangle {
            radius: 24
            color: Theme.textPrimary
            opacity: backButton.pressed ? 0.12 : backButton.hovered ? 0.06 : 0
        }
        LoomwellToolTip {
            visible: backButton.hovered && bar.backLabel !== "Back"
            text: bar.backLabel
        }
    }

    ThemedText {
        objectName: "appBarTitle"
        visible: !bar.titleContent
        textStyle: "titleMedium"
        text: bar.title
        elide: Text.ElideRight
        anchors.left: bar.canGoBack ? backButton.right : parent.left
        anchors.leftMargin: bar.canGoBack ? 8 : 16
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        Accessible.role: Accessible.Heading
    }

    Loader {
        active: !!bar.titleContent
        sourceComponent: bar.titleContent
        anchors.left: bar.canGoBack ? backButton.right : parent.left
        anchors.leftMargin: bar.canGoBack ? 8 : 16
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
