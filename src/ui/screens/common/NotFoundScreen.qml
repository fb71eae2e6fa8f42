import QtQuick
import Loomwell

// Where a location that matches no route ends up.
ScreenPage {
    property var route

    objectName: "notFoundScreen"

    ErrorStateWidget {
        anchors.fill: parent
        iconName: "travel_explore"
        title: "Page not found"
        message: "That link does not point to anything Loomwell can open."
    }
}
