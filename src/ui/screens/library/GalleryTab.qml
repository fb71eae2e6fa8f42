import QtQuick
import Loomwell

// The Gallery tab until its screen arrives.
ScreenPage {
    property bool active: false

    title: "Gallery"
    canGoBack: false

    ComingSoonBody {
        anchors.fill: parent
        icon: "people"
        title: "Gallery"
        message: "Your characters will live here."
    }
}
