import QtQuick
import Loomwell

// The Settings tab until its screen arrives.
ScreenPage {
    property bool active: false

    title: "Settings"
    canGoBack: false

    ComingSoonBody {
        anchors.fill: parent
        icon: "settings"
        title: "Settings"
        message: "Connection, generation and display settings will live here."
    }
}
