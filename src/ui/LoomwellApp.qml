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

    RouteHost {
        anchors.fill: parent
    }

    ConfirmHost {}

    NoticeHost {}
}
