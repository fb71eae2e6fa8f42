import QtQuick
import QtQuick.Layouts
import Loomwell

// A screen's frame: the app bar with its title (and a back arrow when there is somewhere to go
// back to) above the content.
Item {
    id: scaffold

    property string title
    property bool canGoBack: Navigation.depth > 1
    default property alias content: contentArea.data

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        LoomwellAppBar {
            Layout.fillWidth: true
            title: scaffold.title
            canGoBack: scaffold.canGoBack
            onBack: Navigation.pop()
        }

        Item {
            id: contentArea
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
