import QtQuick
import QtQuick.Window
import Loomwell

// The one window: portrait, themed before its first frame. Shows the home view, or the
// database error screen when the database file could not be opened.
Window {
    id: root

    width: 420
    height: 860
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: "Loomwell"
    color: Theme.scaffoldBg

    Loader {
        anchors.fill: parent
        sourceComponent: App.databaseReady ? homeComponent : databaseErrorComponent
    }

    Component {
        id: homeComponent
        LoomwellApp {}
    }

    Component {
        id: databaseErrorComponent
        DatabaseErrorScreen {}
    }
}
