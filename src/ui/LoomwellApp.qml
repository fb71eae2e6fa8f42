import QtQuick
import Loomwell

// The app's root view: the theme's animated background under the navigator.
Item {
    id: app

    objectName: "loomwellApp"

    ThemeBackground {
        anchors.fill: parent
    }

    RouteHost {
        anchors.fill: parent
    }
}
