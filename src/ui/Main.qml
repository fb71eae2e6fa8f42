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

    // Set once every page has been left, so the close that follows goes through.
    property bool pagesLeft: false
    // The app ends without the user (a logout): pages save, but nobody is asked anything.
    property bool ending: false

    // Closing the window leaves the pages as their back arrows would: typed text is saved first,
    // and an editor with unsaved changes asks, the window staying open if the user stays.
    onClosing: close => {
        if (root.pagesLeft || !content.item || typeof content.item.leaveAll !== "function")
            return;
        // Pages with nothing to do let go at once, and this close goes through; the others
        // close the window again once they are done (a close from inside this one would be
        // ignored).
        let waiting = false;
        content.item.leaveAll(() => {
            if (root.pagesLeft)
                return;
            root.pagesLeft = true;
            if (waiting)
                root.close();
        }, root.ending);
        waiting = true;
        close.accepted = root.pagesLeft;
    }

    Loader {
        id: content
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
