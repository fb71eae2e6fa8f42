import QtQuick
import Loomwell

// The app's root view: the theme's animated background under the navigator, and the window's
// confirmations and notices above everything.
Item {
    id: app

    objectName: "loomwellApp"

    ThemeBackground {
        anchors.fill: parent
    }

    // Before the window closes: see RouteHost.leaveAll.
    function leaveAll(done, ending) {
        routes.leaveAll(done, ending);
    }

    RouteHost {
        id: routes
        anchors.fill: parent
    }

    ConfirmHost {}

    NoticeHost {}
}
